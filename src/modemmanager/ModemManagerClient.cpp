// TModemManagerClient's side of the bus: ModemManager's name, its modem list and the calls.
#include "modemmanager/ModemManagerClient.h"

#include "modemmanager/DBusReplies.h"
#include "modemmanager/DBusValues.h"
#include "modemmanager/ModemManagerNames.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <algorithm>
#include <map>

namespace celdara {

TModemManagerClient::TModemManagerClient(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

void TModemManagerClient::Start() {
    if (!bus_.isConnected() || watcher_)
        return;
    watcher_ = new QDBusServiceWatcher(QLatin1String(kMmService), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    // A new owner may take the name over from the old one without a moment between them.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    OnServiceGone();
                if (!newOwner.isEmpty())
                    ListModems();
            });
    bus_.connect(QLatin1String(kMmService), QLatin1String(kMmPath),
                 QLatin1String(kObjectManagerInterface), QStringLiteral("InterfacesAdded"), this,
                 SLOT(OnInterfacesAdded(QDBusMessage)));
    bus_.connect(QLatin1String(kMmService), QLatin1String(kMmPath),
                 QLatin1String(kObjectManagerInterface), QStringLiteral("InterfacesRemoved"), this,
                 SLOT(OnInterfacesRemoved(QDBusMessage)));
    ListModems();
}

void TModemManagerClient::Call(const QString& path, const char* interface, const char* method,
                               const QVariantList& args, int timeoutMs, TReplyHandler handler) {
    auto message = QDBusMessage::createMethodCall(QLatin1String(kMmService), path,
                                                  QLatin1String(interface), QLatin1String(method));
    message.setArguments(args);
    message.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, handler = std::move(handler)] {
                watcher->deleteLater();
                handler(watcher->reply());
            });
}

void TModemManagerClient::CallChosen(const char* interface, const char* method,
                                     const QVariantList& args, int timeoutMs,
                                     TReplyHandler handler) {
    const auto session = bindSession_;
    Call(boundPath_, interface, method, args, timeoutMs,
         [this, session, handler = std::move(handler)](const QDBusMessage& reply) {
             if (session == bindSession_)
                 handler(reply);
         });
}

void TModemManagerClient::ListModems() {
    const auto session = ++listSession_;
    addedSinceList_.clear();
    removedSinceList_.clear();
    Call(QLatin1String(kMmPath), kObjectManagerInterface, "GetManagedObjects", {}, kReadTimeoutMs,
         [this, session](const QDBusMessage& reply) {
             if (session == listSession_)
                 OnListed(reply);
         });
}

// The list is as it was when ModemManager answered; the signals may have overtaken the
// answer, and what they said since the question stands.
void TModemManagerClient::OnListed(const QDBusMessage& reply) {
    // No ModemManager (the name has no owner) is an error like any other here, and silent.
    const auto arg = DBusArgumentOf(reply.arguments().value(0), "a{oa{sa{sv}}}");
    if (!arg)
        return;
    QMap<QDBusObjectPath, TDBusInterfaces> objects;
    *arg >> objects;
    std::map<int, TMmModemEntry> modems;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        auto entry = MmModemEntryOf(it.key().path(), it.value());
        if (entry && !removedSinceList_.contains(entry->Path))
            modems[entry->Index] = std::move(*entry);
    }
    for (const auto& known : modems_) {
        if (addedSinceList_.contains(known.Path))
            modems[known.Index] = known;
    }
    std::vector<TMmModemEntry> listed;
    for (auto& [index, entry] : modems)
        listed.push_back(std::move(entry));
    if (listed != modems_) {
        modems_ = std::move(listed);
        emit ModemsChanged();
    }
    LoseChosenIfGone();
    TakeUpChosen();
}

void TModemManagerClient::LoseChosenIfGone() {
    const bool listed = std::any_of(modems_.cbegin(), modems_.cend(),
                                    [&](const auto& m) { return m.Path == boundPath_; });
    if (!Watching() || listed)
        return;
    Unbind();
    wasLost_ = true;
    emit SourceLost();
}

void TModemManagerClient::OnServiceGone() {
    ++listSession_;
    if (!modems_.empty()) {
        modems_.clear();
        emit ModemsChanged();
    }
    LoseChosenIfGone();
}

void TModemManagerClient::OnInterfacesAdded(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args[0].metaType() != QMetaType::fromType<QDBusObjectPath>())
        return;
    const QString path = args[0].value<QDBusObjectPath>().path();
    const auto interfaces = qdbus_cast<TDBusInterfaces>(args[1]);
    // ModemManager adds a modem's Modem3gpp and Signal interfaces when it enables the modem.
    if (path == boundPath_) {
        for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it) {
            Traffic(QStringLiteral("<- InterfacesAdded %1: %2")
                        .arg(MmShortName(it.key()), DBusPropertiesText(it.value())));
            ApplyMmProperties(it.key(), it.value(), props_);
        }
        UpdateMissing();
        emit PropertiesRead(props_);
    }
    if (auto entry = MmModemEntryOf(path, interfaces))
        PutModem(*entry);
}

void TModemManagerClient::OnInterfacesRemoved(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args[0].metaType() != QMetaType::fromType<QDBusObjectPath>())
        return;
    if (args[1].toStringList().contains(QLatin1String(kMmModemInterface)))
        DropModem(args[0].value<QDBusObjectPath>().path());
}

void TModemManagerClient::PutModem(const TMmModemEntry& entry) {
    auto at = std::find_if(modems_.begin(), modems_.end(),
                           [&](const auto& m) { return m.Index >= entry.Index; });
    if (at != modems_.end() && at->Index == entry.Index)
        *at = entry;
    else
        modems_.insert(at, entry);
    addedSinceList_.insert(entry.Path);
    removedSinceList_.remove(entry.Path);
    emit ModemsChanged();
    TakeUpChosen();
}

void TModemManagerClient::DropModem(const QString& path) {
    addedSinceList_.remove(path);
    removedSinceList_.insert(path);
    const auto gone = std::remove_if(modems_.begin(), modems_.end(),
                                     [&](const auto& m) { return m.Path == path; });
    if (gone == modems_.end())
        return;
    modems_.erase(gone, modems_.end());
    emit ModemsChanged();
    LoseChosenIfGone();
}

} // namespace celdara
