// The operator switch of the state machine: the group's click, AT+COPS=0 or =1 at the end
// of a cycle, and how the group and the status bar follow the switch.
#include "modem/ModemMonitor.h"
#include "modem/ReplyParsers.h"
#include "util/FormatArgs.h"
#include "util/Translate.h"

namespace celdara {

void ModemMonitor::rgpOperatorsClick(int index, const std::string& itemText) {
    if (index == 0) {
        PendingOperator_ = "AUTO";
        view_.SetOperatorGroupEnabled(false);
        ServeSoon();
        return;
    }
    std::size_t a = itemText.find('(');
    if (a == std::string::npos)
        return;
    std::size_t b = itemText.find(')', a + 1);
    if (b == std::string::npos)
        return;
    PendingOperator_ = itemText.substr(a + 1, b - a - 1);
    view_.SetOperatorGroupEnabled(false);
    ServeSoon();
}

void ModemMonitor::ShowSelection() {
    // The user's pick stays checked from the click until a cycle after the switch tells
    // the modem's own selection.
    if (ShownStatus_.SelectionModeValid)
        SwitchingTo_.clear();
    if (PendingOperator_.empty() && SwitchingTo_.empty())
        view_.SetOperatorChecked(CheckedOperatorOf(ShownStatus_, OperatorItems_));
}

std::string ModemMonitor::SwitchTarget() const {
    return SwitchingTo_ == "AUTO" ? translate("ModemMonitor", "selection") : SwitchingTo_;
}

void ModemMonitor::EndSwitch(const std::string& why) {
    TermLine("  " + why);
    view_.ShowStatusMessage(why, kSwitchMessageMs);
    view_.SetOperatorGroupEnabled(true);
    // The modem keeps its selection: the group shows it again at the next refresh.
    SwitchingTo_.clear();
}

void ModemMonitor::DropSwitch() {
    if (!SwitchingTo_.empty())
        view_.ShowStatusMessage("", 0);
    SwitchingTo_.clear();
}

void ModemMonitor::SwitchOperator() {
    switch (Step_) {
    case 300:
        EchoTraffic_ = true;
        if (PendingOperator_.empty()) {
            if (ScanRequested_)
                StartScan();
            else
                Next(400, true);
            break;
        }
        // The exchange's own wait: a time-out of the cell steps does not count against it.
        ClearShown();
        Exchange_.Send(PendingOperator_ == "AUTO" ? std::string("AT+COPS=0\r")
                                                  : "AT+COPS=1,2,\"" + PendingOperator_ + "\"\r",
                       kSwitchWaitMs);
        SwitchingTo_ = PendingOperator_;
        PendingOperator_.clear();
        // Until the switch ends: the refusal's or the time-out's sentence, or the OK's
        // clearing, takes its place.
        view_.ShowStatusMessage(SwitchingText(SwitchingTo_, OperatorItems_), kSwitchWaitMs);
        RefreshDisplay();
        Next(301, false);
        break;
    case 301:
        if (Exchange_.TimedOut()) {
            // Nothing came: the request is dropped, and the group is the user's again.
            Exchange_.Stop();
            EndSwitch(FormatArgs(
                translate("ModemMonitor", "Operator %(1) did not answer within a minute."),
                {SwitchTarget()}));
            Next(300, true);
        } else if (IsFinalError(Exchange_.LastLine())) {
            // A refusal is final at once; waiting out the minute would only stop the poll.
            Exchange_.Stop();
            EndSwitch(FormatArgs(translate("ModemMonitor", "Operator %(1) refused: %(2)"),
                                 {SwitchTarget(), ErrorResultText(Exchange_.LastLine())}));
            Next(400, true);
        } else if (LineBeginsWith("OK")) {
            Exchange_.Stop();
            view_.ShowStatusMessage("", 0);
            view_.SetOperatorGroupEnabled(true);
            // What the cycle polled before the switch is not the new network's.
            ClearModemStatus(WorkStatus_);
            ClearShown();
            RefreshDisplay();
            Next(400, true);
        }
        break;
    case 310:
    case 311:
        TakeScanReply();
        break;
    default:
        Next(0, false);
        break;
    }
}

} // namespace celdara
