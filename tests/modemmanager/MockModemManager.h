// A private D-Bus bus (Debian's dbus-daemon) with python3-dbusmock's generic mock claiming
// ModemManager's name on it, and mock_modem.py to build and change the mock's modems. The
// client under test connects to the bus's address as it would to the system bus.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class TMockModemManager {
public:
    TMockModemManager();
    ~TMockModemManager();
    TMockModemManager(const TMockModemManager&) = delete;
    TMockModemManager& operator=(const TMockModemManager&) = delete;

    // Starts the bus; empty, or what is missing and how to get it.
    QString StartBus();
    // Starts the mock and waits until it owns ModemManager's name; empty, or why not.
    QString StartMock();
    // Stops the mock: ModemManager's name loses its owner.
    void StopMock();

    // Runs mock_modem.py with these arguments; its output, or nothing when it failed (the
    // failure is recorded in the test).
    std::optional<QString> Helper(const QStringList& args);

    // A connection of the client to the private bus, as its system bus.
    QDBusConnection ClientBus();

private:
    bool NameOwned();
    QProcessEnvironment Environment() const;

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess mock_;
    QString address_;
    QStringList connections_;
    QString probe_; // the connection that watches the mock's name
};
