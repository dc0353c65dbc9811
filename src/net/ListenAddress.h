// Where the metrics server listens: the value of celdara-monitor's --listen option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace celdara {

struct TListenAddress {
    std::string Host = "127.0.0.1"; // an IPv4 or IPv6 address, or "localhost"
    std::uint16_t Port = 0;
};

// "[ADDRESS:]PORT": a port from 1 to 65535, after a dotted IPv4 address, an IPv6 address in
// brackets ("[::1]:9100") or "localhost"; the loopback address when none is given. On
// anything else, nothing and a sentence that says what is wrong in `error`.
std::optional<TListenAddress> ParseListenAddress(std::string_view text, std::string& error);

// "127.0.0.1:9100", "[::1]:9100": as a user would write it back.
std::string ListenAddressText(const TListenAddress& address);

} // namespace celdara
