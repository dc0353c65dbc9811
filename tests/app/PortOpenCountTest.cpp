// One choice of a port, one open: the port the start chose, picked again a moment later, or
// Enter on the port being polled, does not drop the connection and open it once more; a
// choice of another port opens that one once, and a failed port is tried again at once.
#include "AppTestSupport.h"
#include "serial/SerialDevice.h"

#include <QFocusEvent>
#include <atomic>
#include <cerrno>

namespace celdara::testing {
namespace {

// Ports of the list whose opens are counted, each a simulated modem behind its own name.
class TCountedPorts final : public TSerialDeviceProvider {
public:
    static constexpr const char* kFirst = "counted-modem-a";
    static constexpr const char* kSecond = "counted-modem-b";

    void ListDevices(std::vector<TSerialDeviceEntry>& list) override {
        list.push_back({"counted", kFirst});
        list.push_back({"counted", kSecond});
    }
    bool OwnsPort(const std::string& portName) override {
        return portName == kFirst || portName == kSecond;
    }
    std::unique_ptr<TSerialDevice> OpenDevice(const std::string& portName, int& error) override {
        const bool first = portName == kFirst;
        ++(first ? opensFirst : opensSecond);
        if (first && failFirst) {
            error = ENOENT;
            return nullptr;
        }
        // The two modems of the simulator that the window does not open by itself.
        return RegisterSimulatedModems().OpenDevice(
            first ? kLteVirtualModemPort : kFaultyVirtualModemPort, error);
    }

    std::atomic<int> opensFirst{0};
    std::atomic<int> opensSecond{0};
    std::atomic<bool> failFirst{false};
};

struct TChoiceCase {
    const char* Name;
    bool FirstFails;
    // What the user does in the window that the start opened the first port in.
    std::function<void(TfrmMain&)> Choose;
    int OpensFirst;
    int OpensSecond;
};

void PrintTo(const TChoiceCase& row, std::ostream* os) {
    *os << row.Name;
}

class PortOpens : public AppTest, public ::testing::WithParamInterface<TChoiceCase> {
protected:
    PortOpens() { RegisterSerialDeviceProvider(&ports); }
    ~PortOpens() override {
        CloseWindow();
        UnregisterSerialDeviceProvider(&ports);
    }

    // A window whose start opens the first counted port, the one chosen the time before.
    TfrmMain& StartOnFirstPort() {
        OpenWindow();
        PickPort(TCountedPorts::kFirst);
        CloseWindow();
        ports.opensFirst = 0;
        ports.failFirst = GetParam().FirstFails;
        TfrmMain& w = OpenWindow();
        EXPECT_EQ(w.PortBoxText(), TCountedPorts::kFirst);
        return w;
    }

    TCountedPorts ports;
};

void PressEnter(TfrmMain& w) {
    w.cmbPort->lineEdit()->setFocus();
    QTest::keyClick(w.cmbPort->lineEdit(), Qt::Key_Return);
}

void Pick(TfrmMain& w, const char* port) {
    const int index = w.cmbPort->findText(port);
    ASSERT_GE(index, 0) << port << " is not listed";
    w.cmbPort->setCurrentIndex(index);
    emit w.cmbPort->activated(index);
}

void PickAgainWhenPolled(TfrmMain& w) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Monitor().CompletedCycles() >= 1; }, 15000));
    Pick(w, TCountedPorts::kFirst);
}

TEST_P(PortOpens, EachChoiceOpensItsPortOnce) {
    TfrmMain& w = StartOnFirstPort();
    GetParam().Choose(w);
    // Long enough for a second open that follows the first by a few milliseconds, short of
    // the retry a failed port gets after a second.
    QTest::qWait(400);
    EXPECT_EQ(ports.opensFirst, GetParam().OpensFirst);
    EXPECT_EQ(ports.opensSecond, GetParam().OpensSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Window, PortOpens,
    ::testing::Values(TChoiceCase{"TheStartAlone", false, [](TfrmMain&) {}, 1, 0},
                      TChoiceCase{"TheStartsPortPickedAtOnce", false,
                                  // As the window appears: the start has opened the port and sent
                                  // its first command.
                                  [](TfrmMain& w) { Pick(w, TCountedPorts::kFirst); }, 1, 0},
                      TChoiceCase{"TheStartsPortPickedAgainWhilePolled", false, PickAgainWhenPolled,
                                  1, 0},
                      TChoiceCase{"EnterOnThePolledPort", false, PressEnter, 1, 0},
                      TChoiceCase{"FocusLeavingWithThePolledPort", false,
                                  [](TfrmMain& w) {
                                      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                                      QCoreApplication::sendEvent(w.cmbPort->lineEdit(), &out);
                                  },
                                  1, 0},
                      TChoiceCase{"AnotherPortPicked", false,
                                  [](TfrmMain& w) { Pick(w, TCountedPorts::kSecond); }, 1, 1},
                      TChoiceCase{"AnotherPortTypedAndEntered", false,
                                  [](TfrmMain& w) {
                                      w.cmbPort->lineEdit()->setText(TCountedPorts::kSecond);
                                      PressEnter(w);
                                  },
                                  1, 1},
                      TChoiceCase{"AFailedPortEnteredAgainIsTriedAtOnce", true, PressEnter, 2, 0}),
    [](const ::testing::TestParamInfo<TChoiceCase>& info) { return info.param.Name; });

} // namespace
} // namespace celdara::testing
