// The paced poll (ModemMonitor::PollIntervalMs): one whole cycle every interval, measured
// from start to start, the port quiet in between, and what the user asks for served at once.
#include "MonitorFixture.h"

namespace celdara::testing {
namespace {

class PacedPollTest : public MonitorTest {
protected:
    // Ticks for `ms` and notes when each status command went out.
    std::vector<Tick> PollTimes(int ms) {
        std::vector<Tick> times;
        int seen = modem->Count(PollCommand);
        for (int t = 0; t < ms; t += 50) {
            OneTick();
            for (; seen < modem->Count(PollCommand); ++seen)
                times.push_back(clock.Now());
        }
        return times;
    }
    // Paced and past its first cycle, at the start of the wait for the next one.
    void Paced(int intervalMs) {
        monitor->PollIntervalMs = intervalMs;
        monitor->EnterState(msInit);
        ASSERT_TRUE(RunUntil([&] { return monitor->CompletedCycles() >= 1; }, 5000));
        ASSERT_EQ(monitor->State(), msPoll);
        ASSERT_EQ(monitor->Step(), 1);
    }
};

TEST_F(PacedPollTest, OneStatusCommandEveryFiveSecondsAndNothingBetweenCycles) {
    Paced(5000);
    const std::size_t before = modem->commands.size();
    const Tick start = clock.Now();
    const std::vector<Tick> times = PollTimes(60000);
    ASSERT_EQ(times.size(), 12u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The first cycle went out just before `start`: one falls in each 5 s after it.
        const Tick since = static_cast<Tick>(times[i] - start);
        EXPECT_GT(since, 5000 * i) << "cycle " << i;
        EXPECT_LE(since, 5000 * (i + 1)) << "cycle " << i;
        if (i > 0) {
            EXPECT_EQ(static_cast<Tick>(times[i] - times[i - 1]), 5000u) << "cycle " << i;
        }
    }
    // A cycle is the status, the serving and the neighbour cells: nothing else is sent.
    const std::vector<std::string> sent(modem->commands.begin() + static_cast<long>(before),
                                        modem->commands.end());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], (std::vector<std::string>{PollCommand, "AT^MONI\r", "AT^MONP\r"})[i % 3])
            << i;
    EXPECT_EQ(monitor->CycleTimeouts(), 0u);
}

TEST_F(PacedPollTest, WithoutAnIntervalTheCyclesFollowEachOther) {
    Paced(0);
    EXPECT_GE(PollTimes(5000).size(), 20u);
}

TEST_F(PacedPollTest, ACycleLongerThanItsIntervalIsFollowedAtOnce) {
    // The status command times out after half a second: two of them exceed 300 ms.
    modem->replies[PollCommand] = "";
    Paced(300);
    const std::vector<Tick> times = PollTimes(5000);
    ASSERT_GE(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_LE(static_cast<Tick>(times[i] - times[i - 1]), 3000u);
    EXPECT_EQ(monitor->CycleTimeouts(), monitor->CompletedCycles());
}

struct TServedCase {
    const char* Name;
    std::function<void(ModemMonitor&, ScriptedModem&, RecordingPort&)> Ask;
    const char* Command; // what the modem hears next, before any other command
};

void PrintTo(const TServedCase& row, std::ostream* os) {
    *os << row.Name;
}

class ServedAtOnce : public PacedPollTest, public ::testing::WithParamInterface<TServedCase> {};

TEST_P(ServedAtOnce, WhileThePacedMachineWaits) {
    Paced(60000);
    Run(1000);
    const std::size_t before = modem->commands.size();
    GetParam().Ask(*monitor, *modem, port);
    // Within a cycle's time, not the interval's.
    ASSERT_TRUE(RunUntil([&] { return modem->Count(GetParam().Command) == 1; }, 3000));
    const std::vector<std::string> sent(modem->commands.begin() + static_cast<long>(before),
                                        modem->commands.end());
    for (const std::string& command : sent) {
        if (command == GetParam().Command)
            break;
        // A switch and a scan are served at the end of the cycle they start.
        EXPECT_TRUE(command == PollCommand || command == "AT^MONI\r" || command == "AT^MONP\r")
            << command;
    }
    port.ringing = false;
    // Then the machine waits again: no status command for the rest of the minute.
    const int polls = modem->Count(PollCommand);
    Run(50000);
    EXPECT_EQ(modem->Count(PollCommand), polls);
}

INSTANTIATE_TEST_SUITE_P(
    Paced, ServedAtOnce,
    ::testing::Values(TServedCase{"AnOperatorSwitch",
                                  [](ModemMonitor& m, ScriptedModem&, RecordingPort&) {
                                      m.rgpOperatorsClick(2, "O2 (23002)");
                                  },
                                  "AT+COPS=1,2,\"23002\"\r"},
                      TServedCase{"AutomaticSelection",
                                  [](ModemMonitor& m, ScriptedModem&, RecordingPort&) {
                                      m.rgpOperatorsClick(0, "Auto select");
                                  },
                                  "AT+COPS=0\r"},
                      TServedCase{"ANetworkScan",
                                  [](ModemMonitor& m, ScriptedModem&, RecordingPort&) {
                                      m.RequestNetworkScan();
                                  },
                                  "AT+COPS=?\r"},
                      TServedCase{"ARingingLine",
                                  [](ModemMonitor&, ScriptedModem& modem, RecordingPort& port) {
                                      port.ringing = true;
                                      modem.Unsolicited("\r\nRING\r\n");
                                  },
                                  "ATA\r"},
                      TServedCase{"ATypedCommand",
                                  [](ModemMonitor& m, ScriptedModem&, RecordingPort&) {
                                      m.TermSendData("ATI\r");
                                  },
                                  "ATI\r"}),
    [](const ::testing::TestParamInfo<TServedCase>& info) { return info.param.Name; });

TEST_F(PacedPollTest, ARingingLineIsAnsweredWithoutAStatusCommandFirst) {
    Paced(60000);
    Run(1000);
    const std::size_t before = modem->commands.size();
    port.ringing = true;
    modem->Unsolicited("\r\nRING\r\n");
    OneTick();
    ASSERT_EQ(modem->commands.size(), before + 1);
    EXPECT_EQ(modem->commands.back(), "ATA\r");
}

} // namespace
} // namespace celdara::testing
