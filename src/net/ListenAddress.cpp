#include "net/ListenAddress.h"

#include <QHostAddress>
#include <algorithm>
#include <charconv>

namespace celdara {

namespace {

std::optional<std::uint16_t> PortOf(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Qt also takes shortened IPv4 forms ("10.1", "167772161") that a reader would not expect
// to be an address, so an IPv4 address must have its four dotted numbers.
bool IsIpv4(std::string_view text) {
    QHostAddress address;
    return std::count(text.begin(), text.end(), '.') == 3 &&
           text.find_first_not_of("0123456789.") == text.npos &&
           address.setAddress(QString::fromLatin1(text.data(), qsizetype(text.size()))) &&
           address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool IsIpv6(std::string_view text) {
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(text.data(), qsizetype(text.size()))) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The address part of the option, brackets taken off an IPv6 address.
std::optional<std::string> HostOf(std::string_view text, std::string& error) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        const std::string_view inner = text.substr(1, text.size() - 2);
        if (IsIpv6(inner))
            return std::string(inner);
    } else if (text == "localhost" || IsIpv4(text)) {
        return std::string(text);
    }
    error = "--listen: \"" + std::string(text) +
            "\" is not an IPv4 address, an IPv6 address in brackets or localhost";
    return std::nullopt;
}

} // namespace

std::optional<TListenAddress> ParseListenAddress(std::string_view text, std::string& error) {
    // Without brackets the last colon of "::1:9100" could as well belong to the address.
    if (std::count(text.begin(), text.end(), ':') > 1 && !text.starts_with('[')) {
        error = "--listen: write an IPv6 address in brackets, as [::1]:9100, not \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    const std::size_t colon = text.rfind(':');
    const std::string_view portText = colon == text.npos ? text : text.substr(colon + 1);
    const auto port = PortOf(portText);
    if (!port) {
        error = "--listen takes [ADDRESS:]PORT with a port from 1 to 65535, not \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    TListenAddress address;
    address.Port = *port;
    if (colon == text.npos)
        return address;
    const auto host = HostOf(text.substr(0, colon), error);
    if (!host)
        return std::nullopt;
    address.Host = *host;
    return address;
}

std::string ListenAddressText(const TListenAddress& address) {
    const bool v6 = address.Host.find(':') != std::string::npos;
    return (v6 ? "[" + address.Host + "]" : address.Host) + ":" + std::to_string(address.Port);
}

} // namespace celdara
