// ModemManager's modems as the port list shows them: read from the ObjectManager's
// GetManagedObjects answer and its InterfacesAdded signal (a{sa{sv}} a modem).
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

namespace celdara {

struct TMmModemEntry {
    int Index = -1; // the number at the end of the object path, as mmcli -m takes it
    QString Path;
    std::string Manufacturer;
    std::string Model;
    std::string EquipmentIdentifier; // the IMEI of a 3GPP modem
    std::string Device;              // the sysfs path of the physical device
    std::vector<std::string> Ports;  // "ttyUSB2", "cdc-wdm0", ...

    bool operator==(const TMmModemEntry&) const = default;
};

// An object's interfaces with their properties.
using TDBusInterfaces = QMap<QString, QVariantMap>;

// 3 of "/org/freedesktop/ModemManager1/Modem/3"; nothing for any other path.
std::optional<int> MmModemIndexOf(const QString& path);

// The entry of an object that carries the Modem interface; nothing for any other object.
// Properties missing or of another type stay empty.
std::optional<TMmModemEntry> MmModemEntryOf(const QString& path, const TDBusInterfaces& interfaces);

} // namespace celdara
