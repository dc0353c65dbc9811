#include "MockModemManager.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The mock and its helper need Debian's python3 with python3-dbusmock, not another one
// earlier on the path.
QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// A bus that lets everyone own any name and call anything, and starts no service by itself.
const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

constexpr int kStartMs = 10'000;
const QString kDeps = QStringLiteral(" is missing: run scripts/deps.sh");

} // namespace

TMockModemManager::TMockModemManager() = default;

TMockModemManager::~TMockModemManager() {
    StopMock();
    for (const auto& name : connections_)
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QString TMockModemManager::StartBus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return QStringLiteral("dbus-daemon (Debian package dbus)") + kDeps;
    if (QProcess::execute(Python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        return QStringLiteral("python3-dbusmock") + kDeps;
    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
    config.write(QString::fromLatin1(kBusConfig).arg(dir_.path()).toUtf8());
    config.close();
    daemon_.start(program, {QStringLiteral("--config-file=") + config.fileName(),
                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(kStartMs))
        return QStringLiteral("dbus-daemon did not start");
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(kStartMs))
            return QStringLiteral("dbus-daemon gave no address");
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return {};
}

QProcessEnvironment TMockModemManager::Environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    return env;
}

bool TMockModemManager::NameOwned() {
    if (probe_.isEmpty()) {
        ClientBus();
        probe_ = connections_.last();
    }
    return QDBusConnection(probe_).interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.ModemManager1"));
}

QString TMockModemManager::StartMock() {
    mock_.setProcessEnvironment(Environment());
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock_.start(Python(),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                 QStringLiteral("-m"), QStringLiteral("org.freedesktop.ModemManager1"),
                 QStringLiteral("/org/freedesktop/ModemManager1"),
                 QStringLiteral("org.freedesktop.DBus.ObjectManager")});
    if (!mock_.waitForStarted(kStartMs))
        return QStringLiteral("the mock did not start");
    if (!QTest::qWaitFor([this] { return NameOwned(); }, kStartMs))
        return QStringLiteral("the mock did not take ModemManager's name");
    return {};
}

void TMockModemManager::StopMock() {
    if (mock_.state() == QProcess::NotRunning)
        return;
    mock_.terminate();
    if (!mock_.waitForFinished(5000))
        mock_.kill();
    mock_.waitForFinished(5000);
}

std::optional<QString> TMockModemManager::Helper(const QStringList& args) {
    QProcess helper;
    helper.setProcessEnvironment(Environment());
    helper.start(Python(), QStringList{QStringLiteral(CELDARA_MOCK_MODEM_SCRIPT)} + args);
    const bool done = helper.waitForFinished(kStartMs);
    if (!done)
        helper.kill();
    if (!done || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        ADD_FAILURE() << "mock_modem.py " << args.join(' ').toStdString()
                      << " failed: " << helper.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(helper.readAllStandardOutput());
}

QDBusConnection TMockModemManager::ClientBus() {
    static int made = 0;
    const QString name = QStringLiteral("celdara-mm-test-%1").arg(++made);
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}
