#include "modemmanager/ModemManagerList.h"

#include "modemmanager/DBusValues.h"
#include "modemmanager/ModemManagerNames.h"

namespace celdara {

std::optional<int> MmModemIndexOf(const QString& path) {
    const QLatin1String prefix(kMmModemPathPrefix);
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QString digits = path.mid(prefix.size());
    bool ok = false;
    const int index = digits.toInt(&ok);
    // toInt takes a sign and spaces; an object path's element has neither.
    if (!ok || index < 0 || digits != QString::number(index))
        return std::nullopt;
    return index;
}

std::optional<TMmModemEntry> MmModemEntryOf(const QString& path,
                                            const TDBusInterfaces& interfaces) {
    const auto index = MmModemIndexOf(path);
    const auto modem = interfaces.constFind(QLatin1String(kMmModemInterface));
    if (!index || modem == interfaces.cend())
        return std::nullopt;
    TMmModemEntry entry;
    entry.Index = *index;
    entry.Path = path;
    entry.Manufacturer = MmStringOf(modem->value(QStringLiteral("Manufacturer"))).value_or("");
    entry.Model = MmStringOf(modem->value(QStringLiteral("Model"))).value_or("");
    entry.EquipmentIdentifier =
        MmStringOf(modem->value(QStringLiteral("EquipmentIdentifier"))).value_or("");
    entry.Device = MmStringOf(modem->value(QStringLiteral("Device"))).value_or("");
    entry.Ports = MmPortNamesOf(modem->value(QStringLiteral("Ports")));
    return entry;
}

} // namespace celdara
