// What the client reads without a bus: modem indexes of object paths, the objects that are
// modems, and the errors it tells apart.
#include "modemmanager/DBusReplies.h"
#include "modemmanager/ModemManagerList.h"

#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace celdara;

namespace {

TEST(MmModemIndexOf, ReadsTheNumberAtTheEndOfAModemsPath) {
    struct TRow {
        const char* Path;
        std::optional<int> Index;
    };
    const TRow rows[] = {
        {"/org/freedesktop/ModemManager1/Modem/0", 0},
        {"/org/freedesktop/ModemManager1/Modem/17", 17},
        {"/org/freedesktop/ModemManager1/Modem/", std::nullopt},
        {"/org/freedesktop/ModemManager1/Modem/+3", std::nullopt},
        {"/org/freedesktop/ModemManager1/Modem/03", std::nullopt},
        {"/org/freedesktop/ModemManager1/Modem/3/x", std::nullopt},
        {"/org/freedesktop/ModemManager1/Modem/99999999999", std::nullopt},
        {"/org/freedesktop/ModemManager1/SIM/0", std::nullopt},
        {"/org/freedesktop/ModemManager1/Bearer/2", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MmModemIndexOf(QString::fromLatin1(row.Path)), row.Index) << row.Path;
}

TEST(MmModemEntryOf, TakesOnlyObjectsWithTheModemInterface) {
    const QString modemPath = QStringLiteral("/org/freedesktop/ModemManager1/Modem/1");
    const QVariantMap modem{{QStringLiteral("Manufacturer"), QStringLiteral("Sierra Wireless")},
                            {QStringLiteral("Model"), 7455},
                            {QStringLiteral("EquipmentIdentifier"), QStringLiteral("3569")}};
    const auto entry =
        MmModemEntryOf(modemPath, {{QStringLiteral("org.freedesktop.ModemManager1.Modem"), modem}});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Index, 1);
    EXPECT_EQ(entry->Manufacturer, "Sierra Wireless");
    EXPECT_EQ(entry->Model, "") << "a model that is no string is not shown";
    EXPECT_EQ(entry->EquipmentIdentifier, "3569");
    EXPECT_TRUE(entry->Ports.empty());

    EXPECT_FALSE(MmModemEntryOf(
        modemPath, {{QStringLiteral("org.freedesktop.ModemManager1.Modem.Signal"), {}}}))
        << "an interface added to a modem is not a new modem";
    EXPECT_FALSE(MmModemEntryOf(QStringLiteral("/org/freedesktop/ModemManager1/SIM/1"),
                                {{QStringLiteral("org.freedesktop.ModemManager1.Modem"), modem}}));
}

TEST(DBusErrors, AreToldApartByNameAndText) {
    struct TRow {
        const char* Name;
        const char* Text;
        bool Unauthorized;
        bool Unsupported;
    };
    const TRow rows[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", "Rejected send message", true, false},
        {"org.freedesktop.ModemManager1.Error.Core.Unauthorized", "Not authorized", true, false},
        {"org.freedesktop.ModemManager1.Error.Core.Unsupported", "Cell info", false, true},
        {"org.freedesktop.DBus.Error.UnknownMethod", "No such method 'GetCellInfo'", false, true},
        {"org.freedesktop.ModemManager1.Error.Core.Failed", "Operation not supported", false, true},
        {"org.freedesktop.ModemManager1.Error.Core.Failed", "Unsupported by this plugin", false,
         true},
        {"org.freedesktop.ModemManager1.Error.Core.Failed", "Timed out", false, false},
        {"org.freedesktop.DBus.Error.NoReply", "Did not receive a reply", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Name) + " / " + row.Text);
        const auto reply =
            QDBusMessage::createError(QString::fromLatin1(row.Name), QString::fromLatin1(row.Text));
        EXPECT_EQ(IsDBusUnauthorized(reply), row.Unauthorized);
        EXPECT_EQ(IsDBusUnsupported(reply), row.Unsupported);
        EXPECT_EQ(DBusErrorText(reply), QString::fromLatin1(row.Text));
    }
    EXPECT_EQ(DBusErrorText(QDBusMessage::createError(QStringLiteral("a.b.Failed"), QString())),
              QStringLiteral("a.b.Failed"))
        << "an error without a message is named";
}

} // namespace
