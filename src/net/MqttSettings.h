// Where celdara-monitor publishes over MQTT: the broker URL of --mqtt, the CA of --mqtt-ca
// and the password, which comes from a file or the environment, never from the command line
// (where every user of the machine could read it in the process list).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace celdara {

// The environment variable that may hold the broker password.
inline constexpr const char* kMqttPasswordVariable = "CELDARA_MQTT_PASSWORD";

struct TMqttSettings {
    bool Tls = false;     // mqtts://
    std::string Host;     // a name, an IPv4 address, or an IPv6 address without brackets
    int Port = 1883;      // 1883, or 8883 for mqtts://, unless the URL names one
    std::string User;     // empty: connect without a user name
    std::string Prefix;   // the first topic level(s), without a trailing '/'
    std::string CaFile;   // mqtts:// only; empty: the system's certificate authorities
    std::string Password; // only with a user
};

// "mqtt://[USER@]HOST[:PORT][/PREFIX]" or "mqtts://...". The prefix defaults to "celdara"
// and may have levels of its own ("home/modems"); it cannot hold the wildcards '+' and '#'
// nor empty levels. On anything else, nothing and a sentence that says what is wrong in
// `error`; a password written into the URL is refused with where it belongs instead.
std::optional<TMqttSettings> ParseMqttUrl(std::string_view url, std::string& error);

// The settings of the three options together: the URL, the CA file (only for mqtts://) and
// the password, read from the first line of `passwordFile` (its line end dropped) or, without
// one, taken from `environmentPassword` (null when the variable is not set). A password needs
// a user in the URL. On a bad combination or an unreadable file, nothing and the reason in
// `error`.
std::optional<TMqttSettings> MqttSettingsOf(std::string_view url, const std::string& caFile,
                                            const std::string& passwordFile,
                                            const char* environmentPassword, std::string& error);

// "mqtt://user@host:1883/celdara", for messages: the password is never shown.
std::string MqttSettingsText(const TMqttSettings& settings);

} // namespace celdara
