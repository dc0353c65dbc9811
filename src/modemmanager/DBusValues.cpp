#include "modemmanager/DBusValues.h"

#include "modemmanager/ModemManagerNames.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <limits>

namespace celdara {
namespace {

bool HoldsArgument(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<QDBusArgument>();
}

TMmValue BasicMmValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return std::int64_t{value.toLongLong()};
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return std::uint64_t{value.toULongLong()};
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path().toStdString();
    return std::monostate{};
}

std::optional<std::uint32_t> U32Of(const QVariant& value) {
    const auto plain = MmValueOf(value);
    const auto* number = std::get_if<std::uint64_t>(&plain);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::optional<std::int32_t> I32Of(const QVariant& value) {
    const auto plain = MmValueOf(value);
    const auto* number = std::get_if<std::int64_t>(&plain);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*number);
}

std::vector<std::uint32_t> BandsOf(const QVariant& value) {
    const auto plain = MmValueOf(value);
    const auto* bands = std::get_if<std::vector<std::uint32_t>>(&plain);
    return bands ? *bands : std::vector<std::uint32_t>{};
}

void ApplyModem(const QString& name, const QVariant& value, TMmModemProperties& props) {
    if (name == QLatin1String("Manufacturer"))
        props.Manufacturer = MmStringOf(value);
    else if (name == QLatin1String("Model"))
        props.Model = MmStringOf(value);
    else if (name == QLatin1String("Revision"))
        props.Revision = MmStringOf(value);
    else if (name == QLatin1String("EquipmentIdentifier"))
        props.EquipmentIdentifier = MmStringOf(value);
    else if (name == QLatin1String("State"))
        props.State = I32Of(value);
    else if (name == QLatin1String("AccessTechnologies"))
        props.AccessTechnologies = U32Of(value);
    else if (name == QLatin1String("SignalQuality"))
        props.SignalQuality = MmSignalQualityOf(value);
    else if (name == QLatin1String("CurrentBands"))
        props.CurrentBands = BandsOf(value);
}

void ApplyModem3gpp(const QString& name, const QVariant& value, TMmModemProperties& props) {
    if (name == QLatin1String("OperatorCode"))
        props.OperatorCode = MmStringOf(value);
    else if (name == QLatin1String("OperatorName"))
        props.OperatorName = MmStringOf(value);
    else if (name == QLatin1String("RegistrationState"))
        props.RegistrationState = U32Of(value);
}

void ApplySignal(const QString& name, const QVariant& value, TMmModemProperties& props) {
    if (name == QLatin1String("Gsm"))
        props.SignalGsm = MmDictOf(value);
    else if (name == QLatin1String("Umts"))
        props.SignalUmts = MmDictOf(value);
    else if (name == QLatin1String("Lte"))
        props.SignalLte = MmDictOf(value);
    else if (name == QLatin1String("Nr5g"))
        props.SignalNr5g = MmDictOf(value);
}

QString ArgumentText(const QDBusArgument& arg);

QString ContainerText(const QDBusArgument& arg) {
    QStringList parts;
    switch (arg.currentType()) {
    case QDBusArgument::ArrayType:
        arg.beginArray();
        while (!arg.atEnd())
            parts << ArgumentText(arg);
        arg.endArray();
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    case QDBusArgument::StructureType:
        arg.beginStructure();
        while (!arg.atEnd())
            parts << ArgumentText(arg);
        arg.endStructure();
        return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
    default:
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            const QString key = ArgumentText(arg);
            parts << key + QLatin1String(": ") + ArgumentText(arg);
            arg.endMapEntry();
        }
        arg.endMap();
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
}

QString ArgumentText(const QDBusArgument& arg) {
    switch (arg.currentType()) {
    case QDBusArgument::ArrayType:
    case QDBusArgument::StructureType:
    case QDBusArgument::MapType:
        return ContainerText(arg);
    default:
        return DBusValueText(arg.asVariant());
    }
}

} // namespace

std::optional<QDBusArgument> DBusArgumentOf(const QVariant& value, const char* signature) {
    if (!HoldsArgument(value))
        return std::nullopt;
    auto arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String(signature))
        return std::nullopt;
    return arg;
}

TMmValue MmValueOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return MmValueOf(value.value<QDBusVariant>().variant());
    const auto arg = DBusArgumentOf(value, "au");
    if (!arg)
        return BasicMmValue(value);
    std::vector<std::uint32_t> list;
    arg->beginArray();
    while (!arg->atEnd()) {
        uint item = 0;
        *arg >> item;
        list.push_back(item);
    }
    arg->endArray();
    return list;
}

TMmDict MmDictOf(const QVariant& value) {
    QVariantMap map;
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        map = value.toMap();
    else if (const auto arg = DBusArgumentOf(value, "a{sv}"))
        *arg >> map;
    TMmDict dict;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        dict[it.key().toStdString()] = MmValueOf(it.value());
    return dict;
}

std::vector<TMmDict> MmDictListOf(const QVariant& value) {
    std::vector<TMmDict> list;
    const auto arg = DBusArgumentOf(value, "aa{sv}");
    if (!arg)
        return list;
    arg->beginArray();
    while (!arg->atEnd()) {
        QVariantMap map;
        *arg >> map;
        list.push_back(MmDictOf(map));
    }
    arg->endArray();
    return list;
}

std::optional<TMmSignalQuality> MmSignalQualityOf(const QVariant& value) {
    const auto arg = DBusArgumentOf(value, "(ub)");
    if (!arg)
        return std::nullopt;
    uint percent = 0;
    bool recent = false;
    arg->beginStructure();
    *arg >> percent >> recent;
    arg->endStructure();
    // ModemManager gives the quality in percent; more is not a reading.
    if (percent > 100)
        return std::nullopt;
    return TMmSignalQuality{percent, recent};
}

std::vector<std::string> MmPortNamesOf(const QVariant& value) {
    std::vector<std::string> names;
    const auto arg = DBusArgumentOf(value, "a(su)");
    if (!arg)
        return names;
    arg->beginArray();
    while (!arg->atEnd()) {
        QString name;
        uint type = 0;
        arg->beginStructure();
        *arg >> name >> type;
        arg->endStructure();
        names.push_back(name.toStdString());
    }
    arg->endArray();
    return names;
}

std::optional<std::string> MmStringOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString().toStdString();
}

void ApplyMmProperties(const QString& interface, const QVariantMap& values,
                       TMmModemProperties& props) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (interface == QLatin1String(kMmModemInterface))
            ApplyModem(it.key(), it.value(), props);
        else if (interface == QLatin1String(kMm3gppInterface))
            ApplyModem3gpp(it.key(), it.value(), props);
        else if (interface == QLatin1String(kMmSignalInterface))
            ApplySignal(it.key(), it.value(), props);
    }
}

QString DBusValueText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return DBusValueText(value.value<QDBusVariant>().variant());
    if (HoldsArgument(value))
        return ArgumentText(value.value<QDBusArgument>());
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return DBusPropertiesText(value.toMap()).prepend(QLatin1Char('{')).append(QLatin1Char('}'));
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return QLatin1Char('[') + value.toStringList().join(QLatin1String(", ")) + QLatin1Char(']');
    return value.toString();
}

QString DBusPropertiesText(const QVariantMap& values) {
    QStringList parts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parts << it.key() + QLatin1String(": ") + DBusValueText(it.value());
    return parts.join(QLatin1String(", "));
}

} // namespace celdara
