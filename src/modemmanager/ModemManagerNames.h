// ModemManager's names on the system bus (its D-Bus API, org.freedesktop.ModemManager1).
#pragma once

namespace celdara {

inline constexpr const char* kMmService = "org.freedesktop.ModemManager1";
inline constexpr const char* kMmPath = "/org/freedesktop/ModemManager1";
// A modem's object is this followed by its index.
inline constexpr const char* kMmModemPathPrefix = "/org/freedesktop/ModemManager1/Modem/";
inline constexpr const char* kMmModemInterface = "org.freedesktop.ModemManager1.Modem";
inline constexpr const char* kMm3gppInterface = "org.freedesktop.ModemManager1.Modem.Modem3gpp";
inline constexpr const char* kMmSignalInterface = "org.freedesktop.ModemManager1.Modem.Signal";
inline constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace celdara
