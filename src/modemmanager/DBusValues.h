// What arrives from ModemManager as Qt D-Bus values (a QVariant holding a basic type, or a
// QDBusArgument for arrays, dictionaries and structures), turned into the plain values of
// modem/ModemManagerValues.h and into the text of a traffic line. A value of a type other
// than the one ModemManager's API gives leaves the plain value empty.
//
// The types, as the "ModemManager API Reference" (org.freedesktop.ModemManager1.Modem,
// .Modem.Modem3gpp, .Modem.Signal) lists them:
//   Manufacturer, Model, Revision, EquipmentIdentifier, Device   s
//   Ports               a(su)  port name, MMModemPortType
//   State               i      MMModemState
//   AccessTechnologies  u      MMModemAccessTechnology bits
//   SignalQuality       (ub)   "signal quality value (given only in percentage)" and
//                              whether it was recently taken
//   CurrentBands        au     MMModemBand
//   OperatorCode, OperatorName  s;  RegistrationState  u  MMModem3gppRegistrationState
//   Gsm, Umts, Lte, Nr5g  a{sv} (Signal), one a{sv} a cell in GetCellInfo's aa{sv}
#pragma once

#include "modem/ModemManagerValues.h"

#include <QDBusArgument>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

namespace celdara {

// The array, dictionary or structure inside `value` when its D-Bus signature is `signature`
// ("a{sv}"); nothing for a basic value or another signature.
std::optional<QDBusArgument> DBusArgumentOf(const QVariant& value, const char* signature);

// b; y n i x; q u t; d; s o; au. Anything else is std::monostate.
TMmValue MmValueOf(const QVariant& value);

// An a{sv} dictionary; empty for a value of any other type.
TMmDict MmDictOf(const QVariant& value);

// An aa{sv} list, as GetCellInfo answers; empty for a value of any other type.
std::vector<TMmDict> MmDictListOf(const QVariant& value);

// The (ub) SignalQuality; nothing for a value of any other type.
std::optional<TMmSignalQuality> MmSignalQualityOf(const QVariant& value);

// The names of an a(su) Ports list ("ttyUSB2", "cdc-wdm0"); empty for any other type.
std::vector<std::string> MmPortNamesOf(const QVariant& value);

// A string property; nothing when it is not a string.
std::optional<std::string> MmStringOf(const QVariant& value);

// The properties of one interface (a GetAll answer or a PropertiesChanged dictionary) put
// into `props`; the interface is the full name ("org.freedesktop.ModemManager1.Modem").
// Properties it does not name stay as they were.
void ApplyMmProperties(const QString& interface, const QVariantMap& values,
                       TMmModemProperties& props);

// A value as the terminal shows it: "Quectel", "[3, 7]", "{rsrp: -95.5, rsrq: -11}",
// "(70, true)".
QString DBusValueText(const QVariant& value);

// "Manufacturer: Quectel, Model: RM500Q-GL", in the dictionary's (sorted) order.
QString DBusPropertiesText(const QVariantMap& values);

} // namespace celdara
