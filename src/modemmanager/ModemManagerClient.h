// ModemManager as a source of readings, through its D-Bus API on the system bus
// (org.freedesktop.ModemManager1): the list of the modems it manages, and for one chosen
// modem the properties of its Modem, Modem3gpp and Signal interfaces, their changes, its
// cells, an operator switch and a typed command. Every call is asynchronous and bounded, so
// a slow or stuck ModemManager never holds up the event loop. Calls never start
// ModemManager by bus activation: a machine whose ModemManager is stopped keeps it so, and
// shows nothing.
#pragma once

#include "modem/ModemManagerValues.h"
#include "modemmanager/ModemManagerList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace celdara {

class TModemManagerClient : public QObject {
    Q_OBJECT

public:
    // On `bus`: the system bus (QDBusConnection::systemBus()) or a test's private one.
    explicit TModemManagerClient(const QDBusConnection& bus, QObject* parent = nullptr);

    // Begins following ModemManager's modems. Without a bus or without ModemManager the list
    // stays empty, and nothing is said.
    void Start();
    const std::vector<TMmModemEntry>& Modems() const { return modems_; }

    // Watches the modem of that index: reads its values, follows their changes and asks
    // ModemManager once to measure the signal every `signalRateS` seconds. The modem need
    // not be listed yet; it is taken up when it appears.
    void Choose(int index, std::uint32_t signalRateS);
    // Stops watching; a reply still under way is dropped.
    void Release();
    // True while the chosen modem is on the bus.
    bool Watching() const { return !boundPath_.isEmpty(); }

    // Reads the chosen modem's cells again where it supports GetCellInfo (the measurements
    // come by themselves, as property changes).
    void Refresh();
    // Registers on the operator of that MCC and MNC; an empty one is automatic selection.
    void Register(const QString& operatorId);
    // Sends a typed AT command through ModemManager, which allows it only in its debug mode.
    void SendCommand(const QString& command, std::uint32_t timeoutS);

    const TMmModemProperties& Properties() const { return props_; }
    // Which values are missing and why; empty while nothing is missing.
    const QString& MissingValues() const { return missing_; }

signals:
    void ModemsChanged();
    void PropertiesRead(const celdara::TMmModemProperties& props);
    // One line for the terminal per read, property change, call and answer.
    void TrafficLine(const QString& line);
    // A sentence for the user: values that are missing and why, or a call that failed.
    void Problem(const QString& sentence);
    // The switch ended: `error` is ModemManager's text, empty when it succeeded.
    void RegisterEnded(const QString& error);
    // The answer to a typed command, or ModemManager's reason for refusing it.
    void CommandAnswered(bool ok, const QString& text);
    // The chosen modem left the bus (ModemManager stopped, or the modem was removed), and came
    // back.
    void SourceLost();
    void SourceBack();

private slots:
    void OnInterfacesAdded(const QDBusMessage& message);
    void OnInterfacesRemoved(const QDBusMessage& message);
    void OnPropertiesChanged(const QDBusMessage& message);

private:
    // Reads answer at once, or ModemManager is stuck; an operator switch may take as long as
    // a network search; a typed command gets its own time-out and the time its answer travels.
    static constexpr int kReadTimeoutMs = 10'000;
    static constexpr int kRegisterTimeoutMs = 120'000;
    static constexpr int kCommandMarginMs = 5'000;

    using TReplyHandler = std::function<void(const QDBusMessage& reply)>;
    void Call(const QString& path, const char* interface, const char* method,
              const QVariantList& args, int timeoutMs, TReplyHandler handler);
    void CallChosen(const char* interface, const char* method, const QVariantList& args,
                    int timeoutMs, TReplyHandler handler);

    void ListModems();
    void OnListed(const QDBusMessage& reply);
    void OnServiceGone();
    void PutModem(const TMmModemEntry& entry);
    void DropModem(const QString& path);
    void TakeUpChosen();
    // The chosen modem that is no longer listed is lost, to be taken up when it comes back.
    void LoseChosenIfGone();
    bool IsChosen(const TMmModemEntry& entry) const;

    void Bind(const TMmModemEntry& entry);
    void Unbind();
    void SetUpSignal();
    void ReadInterface(const char* interface);
    void AskCellInfo();
    void UpdateMissing();
    void Traffic(const QString& line);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::vector<TMmModemEntry> modems_;
    // Counts the service's comings, so that a list asked of an earlier owner is dropped.
    std::uint64_t listSession_ = 0;
    // The modems the signals added and removed since the list was asked for.
    QSet<QString> addedSinceList_;
    QSet<QString> removedSinceList_;

    std::optional<int> chosenIndex_;
    std::string chosenImei_;
    std::uint32_t signalRateS_ = 0;
    QString boundPath_;
    // Counts the binds, so that a reply about an earlier modem is dropped.
    std::uint64_t bindSession_ = 0;
    bool wasLost_ = false;

    TMmModemProperties props_;
    QString setupRefusal_;
    QString missing_;
    // The GetAll reads of a bind not yet answered.
    int readsPending_ = 0;
    bool cellInfoUnsupported_ = false;
    bool cellInfoAsking_ = false;
};

} // namespace celdara
