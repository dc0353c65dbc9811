// The chosen modem of TModemManagerClient: taking it up when it is on the bus, its reads,
// its changes, and the calls the user makes of it.
#include "modem/RadioStatus.h"
#include "modemmanager/DBusReplies.h"
#include "modemmanager/DBusValues.h"
#include "modemmanager/ModemManagerClient.h"
#include "modemmanager/ModemManagerNames.h"

#include <QDBusArgument>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace celdara {
namespace {

// The Signal dictionaries that carry the measurements of the modem's technology, with the
// name the user knows them by; all of them while the technology is not known.
std::vector<std::pair<QString, const TMmDict*>> SignalSetsInUse(const TMmModemProperties& p) {
    const std::pair<QString, const TMmDict*> gsm{QStringLiteral("GSM"), &p.SignalGsm};
    const std::pair<QString, const TMmDict*> umts{QStringLiteral("UMTS"), &p.SignalUmts};
    const std::pair<QString, const TMmDict*> lte{QStringLiteral("LTE"), &p.SignalLte};
    const std::pair<QString, const TMmDict*> nr{QStringLiteral("5G NR"), &p.SignalNr5g};
    switch (AccessTechOfMm(p.AccessTechnologies.value_or(0))) {
    case TAccessTech::Gsm:
        return {gsm};
    case TAccessTech::Umts:
        return {umts};
    case TAccessTech::Lte:
    case TAccessTech::NbIot:
        return {lte};
    case TAccessTech::NrSa:
        return {nr};
    case TAccessTech::NrNsa:
        return {lte, nr};
    case TAccessTech::Unknown:
        break;
    }
    return {gsm, umts, lte, nr};
}

} // namespace

void TModemManagerClient::Choose(int index, std::uint32_t signalRateS) {
    Release();
    chosenIndex_ = index;
    signalRateS_ = signalRateS;
    TakeUpChosen();
}

void TModemManagerClient::Release() {
    Unbind();
    chosenIndex_.reset();
    chosenImei_.clear();
    wasLost_ = false;
}

// Once watched, the modem is known by its IMEI: ModemManager gives a modem it probes again
// (after a restart of its own, or the modem's) a new index.
bool TModemManagerClient::IsChosen(const TMmModemEntry& entry) const {
    if (!chosenIndex_)
        return false;
    if (!chosenImei_.empty())
        return entry.EquipmentIdentifier == chosenImei_;
    return entry.Index == *chosenIndex_;
}

void TModemManagerClient::TakeUpChosen() {
    if (Watching())
        return;
    for (const auto& entry : modems_) {
        if (IsChosen(entry)) {
            Bind(entry);
            return;
        }
    }
}

void TModemManagerClient::Bind(const TMmModemEntry& entry) {
    boundPath_ = entry.Path;
    ++bindSession_;
    chosenIndex_ = entry.Index;
    if (!entry.EquipmentIdentifier.empty())
        chosenImei_ = entry.EquipmentIdentifier;
    props_ = {};
    setupRefusal_.clear();
    missing_.clear();
    cellInfoUnsupported_ = false;
    cellInfoAsking_ = false;
    readsPending_ = 3;
    bus_.connect(QLatin1String(kMmService), boundPath_, QLatin1String(kPropertiesInterface),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(OnPropertiesChanged(QDBusMessage)));
    if (std::exchange(wasLost_, false))
        emit SourceBack();
    SetUpSignal();
    ReadInterface(kMmModemInterface);
    ReadInterface(kMm3gppInterface);
    ReadInterface(kMmSignalInterface);
    AskCellInfo();
}

void TModemManagerClient::Unbind() {
    if (boundPath_.isEmpty())
        return;
    bus_.disconnect(QLatin1String(kMmService), boundPath_, QLatin1String(kPropertiesInterface),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnPropertiesChanged(QDBusMessage)));
    boundPath_.clear();
    ++bindSession_;
    props_ = {};
}

void TModemManagerClient::SetUpSignal() {
    if (signalRateS_ == 0)
        return;
    const QString call = QStringLiteral("Modem.Signal.Setup");
    Traffic(QStringLiteral("-> %1(%2)").arg(call).arg(signalRateS_));
    CallChosen(kMmSignalInterface, "Setup", {QVariant::fromValue(uint(signalRateS_))},
               kReadTimeoutMs, [this, call](const QDBusMessage& reply) {
                   if (reply.type() != QDBusMessage::ErrorMessage) {
                       Traffic(QStringLiteral("<- %1: done").arg(call));
                       return;
                   }
                   Traffic(DBusErrorLine(call, reply));
                   setupRefusal_ =
                       IsDBusUnauthorized(reply)
                           ? tr("ModemManager does not let this user set up the signal "
                                "measurements (%1)")
                                 .arg(DBusErrorText(reply))
                           : tr("ModemManager could not set up the signal measurements (%1)")
                                 .arg(DBusErrorText(reply));
                   UpdateMissing();
               });
}

void TModemManagerClient::ReadInterface(const char* interface) {
    const QString name = QLatin1String(interface);
    Traffic(QStringLiteral("-> GetAll %1").arg(MmShortName(name)));
    CallChosen(kPropertiesInterface, "GetAll", {name}, kReadTimeoutMs,
               [this, name](const QDBusMessage& reply) {
                   if (readsPending_ > 0)
                       --readsPending_;
                   // A modem without the interface (no 3GPP, no extended signal) answers
                   // UnknownInterface: its values stay empty.
                   if (reply.type() == QDBusMessage::ErrorMessage) {
                       UpdateMissing();
                       Traffic(DBusErrorLine(QStringLiteral("GetAll ") + MmShortName(name), reply));
                       return;
                   }
                   const auto values = qdbus_cast<QVariantMap>(reply.arguments().value(0));
                   Traffic(QStringLiteral("<- GetAll %1: %2")
                               .arg(MmShortName(name), DBusPropertiesText(values)));
                   ApplyMmProperties(name, values, props_);
                   UpdateMissing();
                   emit PropertiesRead(props_);
               });
}

void TModemManagerClient::Refresh() {
    if (Watching())
        AskCellInfo();
}

void TModemManagerClient::AskCellInfo() {
    if (cellInfoUnsupported_ || cellInfoAsking_)
        return;
    cellInfoAsking_ = true;
    const QString call = QStringLiteral("Modem.GetCellInfo");
    Traffic(QStringLiteral("-> ") + call);
    CallChosen(kMmModemInterface, "GetCellInfo", {}, kReadTimeoutMs,
               [this, call](const QDBusMessage& reply) {
                   cellInfoAsking_ = false;
                   if (reply.type() == QDBusMessage::ErrorMessage) {
                       Traffic(DBusErrorLine(call, reply));
                       if (IsDBusUnsupported(reply)) {
                           cellInfoUnsupported_ = true;
                           emit Problem(tr("This modem gives ModemManager no list of its cells "
                                           "(%1); the neighbour cells stay empty.")
                                            .arg(DBusErrorText(reply)));
                       }
                       return;
                   }
                   const QVariant cells = reply.arguments().value(0);
                   Traffic(QStringLiteral("<- %1: %2").arg(call, DBusValueText(cells)));
                   props_.Cells = MmDictListOf(cells);
                   emit PropertiesRead(props_);
               });
}

void TModemManagerClient::OnPropertiesChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (message.path() != boundPath_ || args.size() < 3)
        return;
    const QString interface = args[0].toString();
    if (interface != QLatin1String(kMmModemInterface) &&
        interface != QLatin1String(kMm3gppInterface) &&
        interface != QLatin1String(kMmSignalInterface))
        return;
    const auto changed = qdbus_cast<QVariantMap>(args[1]);
    Traffic(QStringLiteral("<- PropertiesChanged %1: %2")
                .arg(MmShortName(interface), DBusPropertiesText(changed)));
    ApplyMmProperties(interface, changed, props_);
    UpdateMissing();
    emit PropertiesRead(props_);
    // Properties said changed without their values are read anew.
    if (!args[2].toStringList().isEmpty())
        ReadInterface(interface.toLatin1().constData());
}

// Which values are missing depends on the technology: said once the first reads are in.
void TModemManagerClient::UpdateMissing() {
    if (readsPending_ > 0)
        return;
    QString missing;
    if (!setupRefusal_.isEmpty()) {
        QStringList names;
        for (const auto& [name, values] : SignalSetsInUse(props_)) {
            if (values->empty())
                names << name;
        }
        missing = names.isEmpty()
                      ? tr("%1; the signal values come from the measurements set up before.")
                            .arg(setupRefusal_)
                      : tr("The %1 signal values are missing: %2.")
                            .arg(names.join(QStringLiteral(", ")), setupRefusal_);
    }
    if (missing == missing_)
        return;
    missing_ = missing;
    if (!missing_.isEmpty())
        emit Problem(missing_);
}

void TModemManagerClient::Traffic(const QString& line) {
    emit TrafficLine(line);
}

void TModemManagerClient::Register(const QString& operatorId) {
    if (!Watching()) {
        emit RegisterEnded(tr("No modem of ModemManager is being watched."));
        return;
    }
    const QString call = QStringLiteral("Modem.Modem3gpp.Register");
    Traffic(QStringLiteral("-> %1(\"%2\")").arg(call, operatorId));
    CallChosen(kMm3gppInterface, "Register", {operatorId}, kRegisterTimeoutMs,
               [this, call](const QDBusMessage& reply) {
                   if (reply.type() == QDBusMessage::ErrorMessage) {
                       Traffic(DBusErrorLine(call, reply));
                       emit RegisterEnded(DBusErrorText(reply));
                       return;
                   }
                   Traffic(QStringLiteral("<- %1: done").arg(call));
                   emit RegisterEnded(QString());
               });
}

void TModemManagerClient::SendCommand(const QString& command, std::uint32_t timeoutS) {
    if (!Watching()) {
        emit CommandAnswered(false, tr("No modem of ModemManager is being watched."));
        return;
    }
    const QString call = QStringLiteral("Modem.Command");
    Traffic(QStringLiteral("-> %1(\"%2\", %3)").arg(call, command).arg(timeoutS));
    const int timeoutMs = int(std::min<std::uint32_t>(timeoutS, 3600)) * 1000 + kCommandMarginMs;
    CallChosen(kMmModemInterface, "Command", {command, QVariant::fromValue(uint(timeoutS))},
               timeoutMs, [this, call](const QDBusMessage& reply) {
                   // ModemManager refuses typed commands unless it runs with --debug.
                   if (reply.type() == QDBusMessage::ErrorMessage) {
                       Traffic(DBusErrorLine(call, reply));
                       emit CommandAnswered(false, DBusErrorText(reply));
                       return;
                   }
                   const QString answer = reply.arguments().value(0).toString();
                   Traffic(QStringLiteral("<- %1: %2").arg(call, answer));
                   emit CommandAnswered(true, answer);
               });
}

} // namespace celdara
