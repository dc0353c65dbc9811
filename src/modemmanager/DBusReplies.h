// How the client reads ModemManager's answers: the errors it tells apart and the words of
// a traffic line.
#pragma once

#include <QDBusMessage>
#include <QString>

namespace celdara {

// "Modem.Signal" of "org.freedesktop.ModemManager1.Modem.Signal"; other names stay whole.
QString MmShortName(const QString& interface);

// The error's message, or its name when it came without one.
QString DBusErrorText(const QDBusMessage& reply);

// "<- Modem3gpp.Register: error org.freedesktop...: No network found".
QString DBusErrorLine(const QString& call, const QDBusMessage& reply);

// The bus refused the caller (D-Bus AccessDenied) or ModemManager did (polkit, its
// Core.Unauthorized).
bool IsDBusUnauthorized(const QDBusMessage& reply);

// ModemManager's Core.Unsupported, an error whose text says unsupported or not supported,
// or a ModemManager older than the method (UnknownMethod).
bool IsDBusUnsupported(const QDBusMessage& reply);

} // namespace celdara
