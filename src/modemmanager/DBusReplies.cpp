#include "modemmanager/DBusReplies.h"

namespace celdara {

QString MmShortName(const QString& interface) {
    const QLatin1String prefix("org.freedesktop.ModemManager1.");
    return interface.startsWith(prefix) ? interface.mid(prefix.size()) : interface;
}

QString DBusErrorText(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

QString DBusErrorLine(const QString& call, const QDBusMessage& reply) {
    return QStringLiteral("<- %1: error %2: %3").arg(call, reply.errorName(), reply.errorMessage());
}

bool IsDBusUnauthorized(const QDBusMessage& reply) {
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
           reply.errorName() ==
               QLatin1String("org.freedesktop.ModemManager1.Error.Core.Unauthorized");
}

bool IsDBusUnsupported(const QDBusMessage& reply) {
    const QString text = reply.errorMessage();
    return reply.errorName().endsWith(QLatin1String(".Unsupported")) ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           text.contains(QLatin1String("unsupported"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("not supported"), Qt::CaseInsensitive);
}

} // namespace celdara
