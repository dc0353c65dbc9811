// The top distributor asks its timer for a tick only while something is pending: a timer
// poll, bytes in the main channel's buffers, a time-out or notification due within the
// interval. A wait far ahead is one shot at its end; an idle chain arms no tick. The
// platform is played on the manual clock: the clock jumps to the tick the timer asks for.
#include "distributor/DistributorFixture.h"

#include <functional>
#include <optional>

namespace celdara::testing {
namespace {

class TickSchedule : public DistributorTest {
protected:
    // Lets `ms` pass as a platform timer would: the clock jumps to each tick the timer asks
    // for and the timer fires there. The number of ticks, that is of wake-ups.
    int Sleep(Tick ms) {
        const Tick end = clock.Now() + ms;
        int ticks = 0;
        for (;;) {
            const std::optional<unsigned> next = timer->NextTickIn();
            if (!next || static_cast<Tick>(end - clock.Now()) < *next)
                break;
            clock.Advance(*next);
            timer->Fire();
            ++ticks;
        }
        clock.Set(end);
        return ticks;
    }
    TDistributorPollProc Note(std::vector<Tick>& when) {
        return TDistributorPollProc::From(
            [this, &when](VTolmGeneralDistributor*, Tick&) { when.push_back(clock.Now()); });
    }
};

// A chain of its own per row: a top with its link and timer, and one linked distributor.
struct TChain {
    TChain() {
        top.SetTimer(timer);
        top.SetComHandler(link);
        timer->SetInterval(50);
        child.SetDistributor(&top);
        timer->Fire();
    }
    ~TChain() {
        child.SetDistributor(nullptr);
        top.DeleteChannel(nullptr);
    }
    TManualTickClock clock{1000};
    VTolmTopDistributor top{nullptr, &clock};
    TFakeLink* link = new TFakeLink(&top);
    TManualTimer* timer = new TManualTimer(&top);
    VTolmDistributor child{nullptr, &clock};
};

struct TNeedRow {
    const char* name;
    std::function<void(TChain&)> arrange;
    TTickNeed need;
    unsigned delay; // for TTickNeed::Once
};

const auto kAnyEvent = [] { return TNotifyEvent::From([](TObject*) {}); };

TEST(TickNeeds, EachPendingThingAsksForTheTickItNeeds) {
    const TNeedRow rows[] = {
        {"nothing pending", [](TChain&) {}, TTickNeed::None, 0},
        {"time-out within the interval", [](TChain& c) { c.top.SetTimeout(30); },
         TTickNeed::EveryInterval, 0},
        {"time-out due at the next tick", [](TChain& c) { c.top.SetTimeout(49); },
         TTickNeed::EveryInterval, 0},
        {"time-out 5 s ahead", [](TChain& c) { c.top.SetTimeout(5000); }, TTickNeed::Once, 5001},
        {"disarmed time-out",
         [](TChain& c) {
             c.top.SetTimeout(5000);
             c.top.SetTimeout(-1);
         },
         TTickNeed::None, 0},
        {"notification of a linked distributor 2 s ahead",
         [](TChain& c) { c.child.SetTimerEvent(2000, kAnyEvent()); }, TTickNeed::Once, 2001},
        {"the sooner of a time-out and a notification",
         [](TChain& c) {
             c.top.SetTimeout(9000);
             c.child.SetTimerEvent(3000, kAnyEvent());
         },
         TTickNeed::Once, 3001},
        {"removed notification",
         [](TChain& c) {
             const TNotifyEvent event = kAnyEvent();
             c.child.SetTimerEvent(3000, event);
             c.child.SetTimerEvent(-1, event);
         },
         TTickNeed::None, 0},
        {"repeating notification without a period",
         [](TChain& c) { c.top.SetTimerEvent(0, true, kAnyEvent()); }, TTickNeed::EveryInterval, 0},
        {"timer poll of a linked distributor",
         [](TChain& c) {
             c.child.OnTimerPoll =
                 TDistributorPollProc::From([](VTolmGeneralDistributor*, Tick&) {});
             c.top.ScheduleTicks();
         },
         TTickNeed::EveryInterval, 0},
        {"a line received without its end",
         [](TChain& c) {
             c.top.SetOnComRecvDecode(LineDecoder());
             c.link->Receive("+CSQ: 1");
         },
         TTickNeed::EveryInterval, 0},
        {"the LF of a CR LF left waiting, for decoders of bytes alone",
         [](TChain& c) {
             c.top.DispatchOnTimer = false;
             c.top.SetOnComRecvDecode(LineDecoder());
             c.link->Receive("OK\r\n");
         },
         TTickNeed::None, 0},
        {"a whole line received",
         [](TChain& c) {
             c.top.SetOnComRecvDecode(LineDecoder());
             c.link->Receive("+CSQ: 16,0\r");
         },
         TTickNeed::None, 0},
        {"a send the send side's decoder keeps",
         [](TChain& c) {
             c.top.SetOnComSendDecode(
                 TDistributorPollProc::From([](VTolmGeneralDistributor*, Tick&) {}));
             c.top.SendComData("AT");
         },
         TTickNeed::EveryInterval, 0},
        {"an overdue time-out of a disabled subtree",
         [](TChain& c) {
             c.child.GlobalEnabled = false;
             c.child.SetTimeout(100);
             c.clock.Advance(200);
             c.timer->Fire();
         },
         TTickNeed::EveryInterval, 0},
    };
    for (const TNeedRow& row : rows) {
        SCOPED_TRACE(row.name);
        TChain chain;
        row.arrange(chain);
        EXPECT_EQ(chain.timer->Need(), row.need);
        if (row.need == TTickNeed::Once) {
            EXPECT_EQ(chain.timer->NeedDelay(), row.delay);
        }
    }
}

TEST_F(TickSchedule, IdleChainArmsNoTickAndSleepsThrough) {
    int polls = 0;
    top->OnTimeout = TDistributorPollProc::From([&](VTolmGeneralDistributor*, Tick&) { ++polls; });
    timer->Fire();
    EXPECT_FALSE(timer->NextTickIn().has_value());
    EXPECT_EQ(Sleep(600000), 0) << "ten idle minutes wake nothing";
    EXPECT_EQ(polls, 0);
}

TEST_F(TickSchedule, TimeOutFiveSecondsAheadFiresOnTimeFromOneWakeUp) {
    std::vector<Tick> fired;
    top->OnTimeout = Note(fired);
    timer->Fire(); // Time 1000
    top->SetTimeout(5000);
    EXPECT_EQ(Sleep(10000), 1);
    EXPECT_EQ(fired, std::vector<Tick>{6001}) << "the first ms past the period";
    EXPECT_FALSE(timer->NextTickIn().has_value()) << "nothing left to wait for";
}

TEST_F(TickSchedule, TimeOutsArmedFromTheirHandlerPaceOneWakeUpEach) {
    // A cycle every 5 s, as a paced poll waits between its cycles.
    std::vector<Tick> fired;
    top->OnTimeout = TDistributorPollProc::From([&](VTolmGeneralDistributor* d, Tick& now) {
        fired.push_back(now);
        d->SetTimeout(4999);
    });
    timer->Fire();
    top->SetTimeout(4999);
    EXPECT_EQ(Sleep(60000), 12);
    ASSERT_EQ(fired.size(), 12u);
    for (std::size_t i = 0; i < fired.size(); ++i)
        EXPECT_EQ(fired[i], 1000 + 5000 * (i + 1)) << "cycle " << i;
}

TEST_F(TickSchedule, TimeOutArmedAfterARestCountsFromTheClock) {
    std::vector<Tick> fired;
    top->OnTimeout = Note(fired);
    timer->Fire(); // Time 1000, then nothing pending
    clock.Advance(30000);
    top->SetTimeout(500); // by the window or a port report, outside any tick
    EXPECT_EQ(timer->Need(), TTickNeed::Once);
    EXPECT_EQ(timer->NeedDelay(), 501u);
    Sleep(1000);
    EXPECT_EQ(fired, std::vector<Tick>{31501}) << "not at once, from the stale time stamp";
}

TEST_F(TickSchedule, NotificationArmedAfterARestCountsFromTheClock) {
    std::vector<Tick> fired;
    timer->Fire();
    clock.Advance(30000);
    VTolmDistributor child(nullptr, &clock);
    child.SetDistributor(top.get());
    child.SetTimerEvent(2000, TNotifyEvent::From([&](TObject*) { fired.push_back(clock.Now()); }));
    Sleep(5000);
    EXPECT_EQ(fired, std::vector<Tick>{33001});
    child.SetDistributor(nullptr);
}

TEST_F(TickSchedule, BytesReceivedWhileRestingAreFramedOnTheTicksThatFollow) {
    top->SetOnComRecvDecode(LineDecoder());
    Watch(top.get(), "top");
    timer->Fire();
    ASSERT_EQ(timer->Need(), TTickNeed::None);
    link->Receive("+CS");
    EXPECT_EQ(timer->Need(), TTickNeed::EveryInterval) << "a line is being framed";
    link->Receive("Q: 16,0\r");
    const Lines events = TakeLog();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "top poll +CSQ: 16,0<CR>");
    EXPECT_EQ(timer->Need(), TTickNeed::None);
}

TEST_F(TickSchedule, WithoutDispatchOnTimerTicksLeaveWaitingBytesToTheNextArrival) {
    int decodes = 0;
    top->DispatchOnTimer = false;
    top->SetOnComRecvDecode(TDistributorPollProc::From([&](VTolmGeneralDistributor* d, Tick&) {
        ++decodes;
        ClaimLine(d, 0);
    }));
    Watch(top.get(), "top");
    link->Receive("\n+CS");
    const int afterArrival = decodes;
    timer->Fire();
    timer->Fire();
    EXPECT_EQ(decodes, afterArrival);
    link->Receive("Q: 16,0\r");
    EXPECT_EQ(TakeLog().back(), "top poll <LF>+CSQ: 16,0<CR>");
}

TEST_F(TickSchedule, ReleasedTimerTicksAtItsIntervalAgain) {
    timer->Fire();
    ASSERT_EQ(timer->Need(), TTickNeed::None);
    top->SetTimer(nullptr); // the fixture's timer is owned by the top, not by the binding
    EXPECT_EQ(timer->Need(), TTickNeed::EveryInterval);
    EXPECT_FALSE(timer->OnTimer());
}

} // namespace
} // namespace celdara::testing
