// The ModemManager client against python3-dbusmock's generic mock on a private bus: the
// modem list, the reads and changes of a chosen modem, and ModemManager's refusals.
#include "modemmanager/ModemManagerClient.h"

#include "MockModemManager.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace celdara;

namespace {

constexpr int kWaitMs = 10'000;

struct TRecorded {
    QStringList Traffic;
    QStringList Problems;
    QStringList RegisterErrors;
    QStringList Answers;
    int ModemsChanged = 0;
    int Lost = 0;
    int Back = 0;
};

bool Wait(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs);
}

bool HasLine(const QStringList& lines, const QString& start) {
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString& line) { return line.startsWith(start); });
}

class ModemManagerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString busError = mm_.StartBus();
        ASSERT_TRUE(busError.isEmpty()) << busError.toStdString();
        const QString mockError = mm_.StartMock();
        ASSERT_TRUE(mockError.isEmpty()) << mockError.toStdString();
    }

    TModemManagerClient& Client() {
        if (client_)
            return *client_;
        client_ = std::make_unique<TModemManagerClient>(mm_.ClientBus());
        auto* c = client_.get();
        QObject::connect(c, &TModemManagerClient::TrafficLine,
                         [this](const QString& line) { seen_.Traffic << line; });
        QObject::connect(c, &TModemManagerClient::Problem,
                         [this](const QString& sentence) { seen_.Problems << sentence; });
        QObject::connect(c, &TModemManagerClient::RegisterEnded,
                         [this](const QString& error) { seen_.RegisterErrors << error; });
        QObject::connect(
            c, &TModemManagerClient::CommandAnswered, [this](bool ok, const QString& text) {
                seen_.Answers << (ok ? QStringLiteral("ok: ") : QStringLiteral("refused: ")) + text;
            });
        QObject::connect(c, &TModemManagerClient::ModemsChanged, [this] { ++seen_.ModemsChanged; });
        QObject::connect(c, &TModemManagerClient::SourceLost, [this] { ++seen_.Lost; });
        QObject::connect(c, &TModemManagerClient::SourceBack, [this] { ++seen_.Back; });
        return *client_;
    }

    // The chosen modem with all three interfaces read.
    bool ChosenRead() {
        const auto& p = Client().Properties();
        return p.Revision && p.OperatorName && HasLine(seen_.Traffic, "<- GetAll Modem.Signal");
    }

    QString Calls(int index, const char* method) {
        return mm_.Helper({"calls", QString::number(index), method}).value_or(QString());
    }

    TMockModemManager mm_;
    TRecorded seen_;
    std::unique_ptr<TModemManagerClient> client_;
};

TEST_F(ModemManagerClientTest, ModemsAppearAndVanishAsModemManagerAddsAndRemovesThem) {
    ASSERT_TRUE(mm_.Helper({"add", "2"}));
    Client().Start();
    ASSERT_TRUE(Wait([&] { return Client().Modems().size() == 1; })) << "listed at the start";
    const TMmModemEntry& listed = Client().Modems()[0];
    EXPECT_EQ(listed.Index, 2);
    EXPECT_EQ(listed.Path, QStringLiteral("/org/freedesktop/ModemManager1/Modem/2"));
    EXPECT_EQ(listed.Manufacturer, "Quectel");
    EXPECT_EQ(listed.Model, "RM500Q-GL");
    EXPECT_EQ(listed.EquipmentIdentifier, "860000000000002");
    EXPECT_EQ(listed.Device, "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-3");
    EXPECT_EQ(listed.Ports, (std::vector<std::string>{"cdc-wdm0", "ttyUSB2"}));

    ASSERT_TRUE(mm_.Helper({"add", "0"}));
    ASSERT_TRUE(Wait([&] { return Client().Modems().size() == 2; })) << "InterfacesAdded";
    EXPECT_EQ(Client().Modems()[0].Index, 0);
    EXPECT_EQ(Client().Modems()[1].Index, 2);

    ASSERT_TRUE(mm_.Helper({"remove", "2"}));
    ASSERT_TRUE(Wait([&] { return Client().Modems().size() == 1; })) << "InterfacesRemoved";
    EXPECT_EQ(Client().Modems()[0].Index, 0);
    EXPECT_GE(seen_.ModemsChanged, 3);
}

TEST_F(ModemManagerClientTest, ChosenModemIsReadAndFollowsPropertiesChanged) {
    ASSERT_TRUE(mm_.Helper({"add", "0"}));
    Client().Start();
    Client().Choose(0, 5);
    ASSERT_TRUE(Wait([&] { return ChosenRead() && !Client().Properties().SignalLte.empty(); }));
    const auto& p = Client().Properties();
    EXPECT_EQ(p.Manufacturer, "Quectel");
    EXPECT_EQ(p.Revision, "RM500QGLABR11A06M4G");
    EXPECT_EQ(p.EquipmentIdentifier, "860000000000000");
    EXPECT_EQ(p.State, 11);
    EXPECT_EQ(p.AccessTechnologies, 1u << 14);
    EXPECT_EQ(p.SignalQuality, (TMmSignalQuality{63, true}));
    EXPECT_EQ(p.CurrentBands, (std::vector<std::uint32_t>{33, 37}));
    EXPECT_EQ(p.OperatorCode, "26201");
    EXPECT_EQ(p.RegistrationState, 1u);
    EXPECT_EQ(p.SignalLte.at("rsrp"), TMmValue(-95.0));
    EXPECT_TRUE(Client().MissingValues().isEmpty());
    EXPECT_EQ(Calls(0, "Setup"), QStringLiteral("1\n5\n")) << "Setup(5) asked once";
    EXPECT_TRUE(HasLine(seen_.Traffic, "-> Modem.Signal.Setup(5)"));
    EXPECT_TRUE(HasLine(seen_.Traffic, "<- GetAll Modem.Modem3gpp: OperatorCode: 26201, "
                                       "OperatorName: Telekom.de, RegistrationState: 1"));

    struct TRow {
        const char* Name;
        const char* Interface;
        const char* Values;
        std::function<bool(const TMmModemProperties&)> Holds;
    };
    const TRow rows[] = {
        {"lte measurement", "Modem.Signal",
         "{'Lte': dbus.Dictionary({'rsrp': dbus.Double(-101.0), 'rsrq': dbus.Double(-12.0)},"
         " signature='sv')}",
         [](const auto& v) {
             return v.SignalLte.count("rsrp") && v.SignalLte.at("rsrp") == TMmValue(-101.0);
         }},
        {"operator", "Modem.Modem3gpp", "{'OperatorName': 'o2 - de', 'OperatorCode': '26203'}",
         [](const auto& v) { return v.OperatorName == "o2 - de" && v.OperatorCode == "26203"; }},
        {"quality", "Modem",
         "{'SignalQuality': dbus.Struct((dbus.UInt32(41), False), signature='ub')}",
         [](const auto& v) {
             return v.SignalQuality == TMmSignalQuality{41, false};
         }},
        {"technology 5G NSA", "Modem", "{'AccessTechnologies': dbus.UInt32((1 << 14) | (1 << 15))}",
         [](const auto& v) { return v.AccessTechnologies == ((1u << 14) | (1u << 15)); }},
        {"bands", "Modem", "{'CurrentBands': dbus.Array([dbus.UInt32(50)], signature='u')}",
         [](const auto& v) { return v.CurrentBands == std::vector<std::uint32_t>{50}; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(mm_.Helper({"update", "0", row.Interface, row.Values}));
        EXPECT_TRUE(Wait([&] { return row.Holds(Client().Properties()); }));
        EXPECT_TRUE(
            HasLine(seen_.Traffic, QStringLiteral("<- PropertiesChanged ") + row.Interface + ": "));
    }
}

TEST_F(ModemManagerClientTest, ValuesOfAnotherTypeThanModemManagersLeaveTheValueEmpty) {
    ASSERT_TRUE(mm_.Helper({"add", "0"}));
    Client().Start();
    Client().Choose(0, 5);
    ASSERT_TRUE(Wait([&] { return ChosenRead() && !Client().Properties().SignalLte.empty(); }));
    struct TRow {
        const char* Name;
        const char* Interface;
        const char* Values;
        std::function<bool(const TMmModemProperties&)> Empty;
    };
    const TRow rows[] = {
        {"manufacturer as a number", "Modem", "{'Manufacturer': dbus.UInt32(5)}",
         [](const auto& v) { return !v.Manufacturer; }},
        {"quality over 100 percent", "Modem",
         "{'SignalQuality': dbus.Struct((dbus.UInt32(150), True), signature='ub')}",
         [](const auto& v) { return !v.SignalQuality; }},
        {"quality as a bare number", "Modem", "{'SignalQuality': dbus.UInt32(63)}",
         [](const auto& v) { return !v.SignalQuality; }},
        {"state as text", "Modem", "{'State': 'connected'}",
         [](const auto& v) { return !v.State; }},
        {"technology signed", "Modem", "{'AccessTechnologies': dbus.Int32(16384)}",
         [](const auto& v) { return !v.AccessTechnologies; }},
        {"registration beyond 32 bits", "Modem.Modem3gpp",
         "{'RegistrationState': dbus.UInt64(1 << 40)}",
         [](const auto& v) { return !v.RegistrationState; }},
        {"bands as text", "Modem", "{'CurrentBands': dbus.Array(['B3'], signature='s')}",
         [](const auto& v) { return v.CurrentBands.empty(); }},
        {"lte as a list", "Modem.Signal",
         "{'Lte': dbus.Array([dbus.Double(-95.0)], signature='d')}",
         [](const auto& v) { return v.SignalLte.empty(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_FALSE(row.Empty(Client().Properties())) << "set before the change";
        ASSERT_TRUE(mm_.Helper({"update", "0", row.Interface, row.Values}));
        EXPECT_TRUE(Wait([&] { return row.Empty(Client().Properties()); }));
        // The next row needs the value back.
        ASSERT_TRUE(mm_.Helper({"remove", "0"}));
        seen_.Traffic.clear();
        ASSERT_TRUE(mm_.Helper({"add", "0"}));
        ASSERT_TRUE(Wait([&] {
            return Client().Watching() && ChosenRead() && !Client().Properties().SignalLte.empty();
        }));
    }
}

TEST_F(ModemManagerClientTest, RefusedSignalSetupSaysWhichValuesAreMissingAndWhy) {
    struct TRow {
        const char* Name;
        const char* Error;
        bool LteSetUpBefore;
        const char* Says;
    };
    const TRow rows[] = {
        {"bus refuses, nothing set up", "org.freedesktop.DBus.Error.AccessDenied", false,
         "The LTE signal values are missing: ModemManager does not let this user set up the "
         "signal measurements (Not authorized to set up signal measurements)."},
        {"polkit refuses, set up before", "org.freedesktop.ModemManager1.Error.Core.Unauthorized",
         true,
         "ModemManager does not let this user set up the signal measurements (Not authorized to "
         "set up signal measurements); the signal values come from the measurements set up "
         "before."},
        {"modem cannot", "org.freedesktop.ModemManager1.Error.Core.Failed", false,
         "The LTE signal values are missing: ModemManager could not set up the signal "
         "measurements (Not authorized to set up signal measurements)."},
    };
    Client().Start();
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QStringList add{"add", QString::number(index), "--setup-error", row.Error};
        if (row.LteSetUpBefore)
            add << "--lte-set-up";
        ASSERT_TRUE(mm_.Helper(add));
        seen_.Traffic.clear();
        seen_.Problems.clear();
        Client().Choose(index, 5);
        ASSERT_TRUE(Wait([&] { return ChosenRead() && !Client().MissingValues().isEmpty(); }));
        EXPECT_EQ(Client().MissingValues(), QString::fromUtf8(row.Says));
        EXPECT_EQ(seen_.Problems, QStringList{QString::fromUtf8(row.Says)}) << "said once";
        // What needs no setup is read all the same.
        EXPECT_EQ(Client().Properties().OperatorName, "Telekom.de");
        EXPECT_EQ(Client().Properties().SignalQuality, (TMmSignalQuality{63, true}));
        EXPECT_EQ(Client().Properties().SignalLte.empty(), !row.LteSetUpBefore);
        ++index;
    }
}

TEST_F(ModemManagerClientTest, CellInfoNotSupportedIsAskedOnceAndSaidOnce) {
    ASSERT_TRUE(mm_.Helper({"add", "0", "--cellinfo-unsupported"}));
    ASSERT_TRUE(mm_.Helper({"add", "1"}));
    Client().Start();
    Client().Choose(0, 5);
    ASSERT_TRUE(Wait([&] { return ChosenRead() && !seen_.Problems.isEmpty(); }));
    for (int i = 0; i < 3; ++i)
        Client().Refresh();
    QTest::qWait(300); // a question sent would reach the mock in this time
    EXPECT_EQ(Calls(0, "GetCellInfo"), QStringLiteral("1\n\n"));
    ASSERT_EQ(seen_.Problems.size(), 1);
    EXPECT_EQ(seen_.Problems[0], QStringLiteral("This modem gives ModemManager no list of its "
                                                "cells (base stations info is not supported); the "
                                                "neighbour cells stay empty."));
    EXPECT_TRUE(Client().Properties().Cells.empty());

    // A modem that has them is asked at every refresh.
    Client().Choose(1, 5);
    ASSERT_TRUE(Wait([&] { return Client().Properties().Cells.size() == 1; }));
    Client().Refresh();
    ASSERT_TRUE(Wait([&] { return Calls(1, "GetCellInfo").startsWith("2\n"); }));
    const TMmDict& cell = Client().Properties().Cells[0];
    EXPECT_EQ(cell.at("serving"), TMmValue(true));
    EXPECT_EQ(cell.at("serving-cell-type"), TMmValue(std::uint64_t{2}));
    EXPECT_EQ(cell.at("ci"), TMmValue(std::string("1A2D001")));
    EXPECT_EQ(seen_.Problems.size(), 1);
}

TEST_F(ModemManagerClientTest, RegisterEndsWithModemManagersErrorText) {
    const QString refusal = QStringLiteral("Couldn't register to network '99999': not allowed");
    ASSERT_TRUE(mm_.Helper({"add", "0", "--register-error", refusal}));
    ASSERT_TRUE(mm_.Helper({"add", "1"}));
    struct TRow {
        const char* Name;
        int Modem;
        QString OperatorId;
        QString Error;
    };
    const TRow rows[] = {
        {"refused", 0, QStringLiteral("99999"), refusal},
        {"automatic", 1, QString(), QString()},
        {"manual", 1, QStringLiteral("26203"), QString()},
    };
    Client().Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Client().Choose(row.Modem, 0);
        ASSERT_TRUE(Wait([&] { return ChosenRead(); }));
        seen_.RegisterErrors.clear();
        Client().Register(row.OperatorId);
        ASSERT_TRUE(Wait([&] { return !seen_.RegisterErrors.isEmpty(); }));
        EXPECT_EQ(seen_.RegisterErrors, QStringList{row.Error});
        EXPECT_TRUE(Calls(row.Modem, "Register").endsWith(row.OperatorId + "\n"));
    }
}

TEST_F(ModemManagerClientTest, TypedCommandOutsideDebugModeComesBackWithTheReason) {
    ASSERT_TRUE(mm_.Helper({"add", "0"}));
    Client().Start();
    Client().SendCommand(QStringLiteral("AT+CSQ"), 3);
    ASSERT_EQ(seen_.Answers.size(), 1) << "without a chosen modem";
    EXPECT_TRUE(seen_.Answers[0].startsWith("refused: "));

    Client().Choose(0, 0);
    ASSERT_TRUE(Wait([&] { return ChosenRead(); }));
    Client().SendCommand(QStringLiteral("AT+CSQ"), 3);
    ASSERT_TRUE(Wait([&] { return seen_.Answers.size() == 2; }));
    EXPECT_EQ(
        seen_.Answers[1],
        QStringLiteral(
            "refused: Cannot send AT command to modem: operation only allowed in debug mode"));
    EXPECT_EQ(Calls(0, "Command"), QStringLiteral("1\nAT+CSQ 3\n"));
}

TEST_F(ModemManagerClientTest, ModemManagerGoingAwayLosesTheSourceAndItsReturnBringsItBack) {
    struct TRow {
        const char* Name;
        QStringList Returns; // mock_modem.py's arguments for what the new owner has
        bool TakenUp;
    };
    const TRow rows[] = {
        {"the same modem", {"add", "0"}, true},
        {"the same modem under another index", {"add", "5", "--imei", "860000000000000"}, true},
        {"another modem under the same index", {"add", "0", "--imei", "351234567890123"}, false},
    };
    Client().Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(mm_.Helper({"add", "0"}));
        Client().Choose(0, 5);
        ASSERT_TRUE(Wait([&] { return ChosenRead(); }));
        seen_ = {};

        mm_.StopMock();
        ASSERT_TRUE(Wait([&] { return seen_.Lost == 1; }));
        EXPECT_TRUE(Client().Modems().empty());
        EXPECT_FALSE(Client().Watching());
        EXPECT_EQ(Client().Properties(), TMmModemProperties{}) << "no value of the lost modem";

        const QString mockError = mm_.StartMock();
        ASSERT_TRUE(mockError.isEmpty()) << mockError.toStdString();
        ASSERT_TRUE(mm_.Helper(row.Returns));
        ASSERT_TRUE(Wait([&] { return Client().Modems().size() == 1; }));
        if (row.TakenUp) {
            ASSERT_TRUE(Wait([&] { return seen_.Back == 1 && ChosenRead(); }));
            EXPECT_EQ(Client().Properties().OperatorName, "Telekom.de");
            EXPECT_EQ(Calls(Client().Modems()[0].Index, "Setup"), QStringLiteral("1\n5\n"))
                << "the new owner is asked again";
        } else {
            QTest::qWait(300);
            EXPECT_EQ(seen_.Back, 0);
            EXPECT_FALSE(Client().Watching());
        }
        EXPECT_EQ(seen_.Lost, 1);
        mm_.StopMock();
        ASSERT_TRUE(mm_.StartMock().isEmpty());
    }
}

TEST_F(ModemManagerClientTest, WithoutModemManagerNothingIsListedNorSaid) {
    mm_.StopMock();
    Client().Start();
    Client().Choose(0, 5);
    QTest::qWait(500);
    EXPECT_TRUE(Client().Modems().empty());
    EXPECT_FALSE(Client().Watching());
    EXPECT_EQ(seen_.ModemsChanged, 0);
    EXPECT_TRUE(seen_.Problems.isEmpty());

    TModemManagerClient unconnected(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/celdara-bus"),
                                      QStringLiteral("celdara-mm-test-nobus")));
    unconnected.Start();
    unconnected.Choose(0, 5);
    unconnected.Refresh();
    QTest::qWait(100);
    EXPECT_TRUE(unconnected.Modems().empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("celdara-mm-test-nobus"));
}

} // namespace
