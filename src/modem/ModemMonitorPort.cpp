// The port of the state machine: opening it (again every second while it fails), closing
// it, and what a lost or failed port leaves on screen.
#include "modem/ModemMonitor.h"
#include "util/FormatArgs.h"
#include "util/Translate.h"

namespace celdara {

void ModemMonitor::LyrComm321StateChange(TObject*, TCommState State) {
    if (State == CommStateDisconnected) {
        PortLost_ = true;
    } else if (State == CommStateFailed && HoldsPort()) {
        PortLost_ = true;
        DeviceLost_ = true;
        // The step under way may wait up to a minute for a reply that cannot come; the
        // next tick lets the machine see the loss instead. Not run here: this report may
        // come from inside a step (ProcessMessages).
        Exchange_.Hurry();
    }
    view_.ShowPortState(State);
}

bool ModemMonitor::HoldsPort() const {
    return State_ == msPrepare || State_ == msPoll || State_ == msAnswer;
}

void ModemMonitor::StepClose() {
    // Step 1 is a lost port that stays failed: only EnterState leaves it.
    if (Step_ != 0)
        return;
    TermLine("machine: CLOSE");
    DropScan(translate("ModemMonitor", "the port was closed"));
    EchoTraffic_ = true;
    VTolmCommunicationComponent& link = port_.Link();
    const bool deviceLost = DeviceLost_;
    DeviceLost_ = false;
    ForgetReadings();
    view_.SetStatusPanel(kPanelPort,
                         FormatArgs(translate("ModemMonitor", "%(1) closed"), {PortName_}));
    // A lost port is closed already; closing it again would report it merely closed, and
    // the port box would no longer show it failed.
    if (!deviceLost || link.IsOpen())
        link.Close();
    if (deviceLost && !NoteLostPort()) {
        StayFailed();
        return;
    }
    EnterState(msOpen);
}

void ModemMonitor::StayFailed() {
    Exchange_.Stop();
    WaitingForPort_ = false;
    PortLost_ = false;
    view_.SetStatusPanel(kPanelPort,
                         FormatArgs(translate("ModemMonitor", "%(1) lost"), {PortName_}));
    State_ = msClose;
    Next(1, false);
}

void ModemMonitor::ForgetReadings() {
    // The retries of a failing port leave one gap in the history, not one a second.
    if (ReadingsForgotten_)
        return;
    ReadingsForgotten_ = true;
    ClearModemStatus(WorkStatus_);
    ClearShown();
    // Whatever answers next is identified anew. The panels keep the technology's layout, as
    // during a switch, so nothing jumps: the next modem's first cycle gives its own.
    Manufacturer_.clear();
    Model_.clear();
    Imei_.clear();
    Firmware_.clear();
    view_.SetStatusPanel(kPanelDevice, "");
    // The refresh's sample of a cleared status is the history's gap.
    RefreshDisplay();
}

bool ModemMonitor::NoteLostPort() {
    const std::string reason = port_.LostReason();
    TermLine("  " + (reason.empty()
                         ? FormatArgs(translate("ModemMonitor", "Port %(1) lost."), {PortName_})
                         : FormatArgs(translate("ModemMonitor", "Port %(1) lost: %(2)."),
                                      {PortName_, reason})));
    if (!ReconnectLostPort)
        return false;
    WaitingForPort_ = true;
    view_.SetStatusPanel(
        kPanelPort,
        FormatArgs(translate("ModemMonitor", "Waiting for %(1) to return"), {PortName_}));
    return true;
}

bool ModemMonitor::CheckPortLost() {
    if (!PortLost_)
        return false;
    EnterState(msClose);
    return true;
}

void ModemMonitor::StepOpen() {
    switch (Step_) {
    case 0:
        EchoTraffic_ = true;
        TermLine("machine: OPEN");
        Next(1, true);
        break;
    case 1:
        TryOpen();
        break;
    case 2:
        if (!Exchange_.TimedOut())
            break;
        Exchange_.Stop();
        // Reconnecting was turned off while the lost port was awaited.
        if (WaitingForPort_ && !ReconnectLostPort)
            StayFailed();
        else
            Next(1, true);
        break;
    default:
        Next(0, false);
        break;
    }
}

void ModemMonitor::TryOpen() {
    VTolmCommunicationComponent& link = port_.Link();
    if (link.IsOpen())
        link.Close();
    const std::string name = view_.PortBoxText();
    ForgetReadings();
    ClearSilentHint();
    PortName_ = name;
    port_.SetCommPort(name);
    // Waiting for a lost port, the retries go quietly: the loss has been said once.
    if (!WaitingForPort_)
        TermLine("  " + FormatArgs(translate("ModemMonitor", "Opening port \"%(1)\"."), {name}));
    view_.ProcessMessages();
    if (!WaitingForPort_)
        view_.SetStatusPanel(kPanelPort, name);
    if (link.Open()) {
        TermLine("  " + FormatArgs(WaitingForPort_ ? translate("ModemMonitor", "Port %(1) is back.")
                                                   : translate("ModemMonitor",
                                                               "Success. Port \"%(1)\" opened."),
                                   {name}));
        if (WaitingForPort_)
            view_.SetStatusPanel(kPanelPort, name);
        WaitingForPort_ = false;
        LastOpenReason_.clear();
        PortLost_ = false;
        ReadingsForgotten_ = false;
        EnterState(msPrepare);
    } else {
        std::string reason = port_.OpenFailureReason();
        if (!WaitingForPort_) {
            view_.SetStatusPanel(
                kPanelPort, reason.empty()
                                ? FormatArgs(translate("ModemMonitor", "Cannot open %(1)"), {name})
                                : FormatArgs(translate("ModemMonitor", "Cannot open %(1): %(2)"),
                                             {name, reason}));
            TermLine("  " +
                     FormatArgs(translate("ModemMonitor", "Error while opening %(1)."), {name}));
            // The reason, once for each new one: retries every second would bury the
            // terminal under the same explanation.
            if (!reason.empty() && reason != LastOpenReason_)
                TermLine("  " + reason);
        }
        LastOpenReason_ = reason;
        Exchange_.Wait(1000);
        Next(2, false);
    }
}

} // namespace celdara
