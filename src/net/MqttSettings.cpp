#include "net/MqttSettings.h"

#include "net/SecretFile.h"
#include "records/HomeAssistant.h"
#include "util/SystemError.h"

#include <charconv>

namespace celdara {

namespace {

constexpr std::string_view kPlainScheme = "mqtt://";
constexpr std::string_view kTlsScheme = "mqtts://";

std::optional<int> PortOf(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

bool IsHostName(std::string_view text) {
    return !text.empty() && text.front() != '-' && text.front() != '.' &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789.-") == text.npos;
}

bool IsIpv6Text(std::string_view text) {
    return text.find(':') != text.npos &&
           text.find_first_not_of("0123456789abcdefABCDEF:.") == text.npos;
}

// "HOST[:PORT]" with an IPv6 address in brackets; the port stays as the scheme gave it when
// none is written.
bool ParseHostPort(std::string_view text, TMqttSettings& settings, std::string& error) {
    std::string_view host = text;
    std::optional<std::string_view> port; // set where a colon follows the host
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == text.npos || !IsIpv6Text(text.substr(1, close - 1)) ||
            (close + 1 < text.size() && text[close + 1] != ':')) {
            error = "--mqtt: \"" + std::string(text) + "\" is not an IPv6 address in brackets";
            return false;
        }
        host = text.substr(1, close - 1);
        if (close + 1 < text.size())
            port = text.substr(close + 2);
    } else if (const std::size_t colon = text.find(':'); colon != text.npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (!IsHostName(host) && !IsIpv6Text(host)) {
        error = host.empty() ? "--mqtt: the URL names no broker host"
                             : "--mqtt: \"" + std::string(host) + "\" is not a host name";
        return false;
    }
    settings.Host = std::string(host);
    if (!port)
        return true;
    const auto number = PortOf(*port);
    if (!number) {
        error =
            "--mqtt: the broker port must be from 1 to 65535, not \"" + std::string(*port) + "\"";
        return false;
    }
    settings.Port = *number;
    return true;
}

// Topic levels of our own: no wildcards, no empty level, nothing a broker refuses.
bool ParsePrefix(std::string_view path, TMqttSettings& settings, std::string& error) {
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    if (path.empty()) {
        settings.Prefix = kDefaultMqttPrefix;
        return true;
    }
    if (path.find_first_of("+#") != path.npos || path.find('\0') != path.npos ||
        path.find("//") != path.npos || path.front() == '/') {
        error = "--mqtt: the topic prefix \"" + std::string(path) +
                "\" may not hold '+', '#' or empty levels";
        return false;
    }
    settings.Prefix = std::string(path);
    return true;
}

bool ParseUser(std::string_view user, TMqttSettings& settings, std::string& error) {
    if (user.find(':') != user.npos) {
        error = "--mqtt: no password in the URL, where anyone can read it in the process "
                "list; put it in a file named by --mqtt-password-file, or in the environment "
                "variable " +
                std::string(kMqttPasswordVariable);
        return false;
    }
    if (user.empty()) {
        error = "--mqtt: the user name before '@' is empty";
        return false;
    }
    settings.User = std::string(user);
    return true;
}

} // namespace

std::optional<TMqttSettings> ParseMqttUrl(std::string_view url, std::string& error) {
    TMqttSettings settings;
    if (url.starts_with(kTlsScheme)) {
        settings.Tls = true;
        settings.Port = 8883;
        url.remove_prefix(kTlsScheme.size());
    } else if (url.starts_with(kPlainScheme)) {
        url.remove_prefix(kPlainScheme.size());
    } else {
        error = "--mqtt takes mqtt://[USER@]HOST[:PORT][/PREFIX] or mqtts://..., not \"" +
                std::string(url) + "\"";
        return std::nullopt;
    }
    if (url.find_first_of("?# \t") != url.npos) {
        error = "--mqtt: the URL may not hold a query, a fragment or blanks";
        return std::nullopt;
    }
    const std::size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    const std::string_view path = slash == url.npos ? std::string_view{} : url.substr(slash + 1);
    if (const std::size_t at = authority.rfind('@'); at != authority.npos) {
        if (!ParseUser(authority.substr(0, at), settings, error))
            return std::nullopt;
        authority.remove_prefix(at + 1);
    }
    if (!ParseHostPort(authority, settings, error) || !ParsePrefix(path, settings, error))
        return std::nullopt;
    return settings;
}

namespace {

// The first line of the file an option names; false with why it cannot be read in `error`.
bool ReadOptionFile(const char* option, const std::string& file, std::string& line,
                    std::string& error) {
    const std::error_code failure = ReadFirstLine(file, line);
    if (failure == std::errc::invalid_argument)
        error = std::string(option) + ": " + file + " is not a regular file";
    else if (failure)
        error =
            std::string(option) + ": cannot read " + file + ": " + SystemErrorText(failure.value());
    return !failure;
}

bool ReadPassword(const std::string& file, std::string& password, std::string& error) {
    if (ReadOptionFile("--mqtt-password-file", file, password, error) && password.empty())
        error = "--mqtt-password-file: the first line of " + file + " is empty";
    return error.empty();
}

} // namespace

std::optional<TMqttSettings> MqttSettingsOf(std::string_view url, const std::string& caFile,
                                            const std::string& passwordFile,
                                            const char* environmentPassword, std::string& error) {
    if (url.empty()) {
        if (!caFile.empty() || !passwordFile.empty())
            error = std::string(caFile.empty() ? "--mqtt-password-file" : "--mqtt-ca") +
                    " needs --mqtt";
        return std::nullopt;
    }
    auto settings = ParseMqttUrl(url, error);
    if (!settings)
        return std::nullopt;
    if (!caFile.empty() && !settings->Tls) {
        error = "--mqtt-ca is for an mqtts:// broker";
        return std::nullopt;
    }
    // Read once here, so that a mistyped name is a bad command line and not an outage.
    std::string firstLine;
    if (!caFile.empty() && !ReadOptionFile("--mqtt-ca", caFile, firstLine, error))
        return std::nullopt;
    settings->CaFile = caFile;
    if (!passwordFile.empty()) {
        if (settings->User.empty()) {
            error = "--mqtt-password-file: a password needs a user in the URL "
                    "(mqtt://USER@HOST)";
            return std::nullopt;
        }
        if (!ReadPassword(passwordFile, settings->Password, error))
            return std::nullopt;
    } else if (environmentPassword && !settings->User.empty()) {
        settings->Password = environmentPassword;
    }
    return settings;
}

std::string MqttSettingsText(const TMqttSettings& settings) {
    const bool v6 = settings.Host.find(':') != std::string::npos;
    return std::string(settings.Tls ? kTlsScheme : kPlainScheme) +
           (settings.User.empty() ? "" : settings.User + "@") +
           (v6 ? "[" + settings.Host + "]" : settings.Host) + ":" + std::to_string(settings.Port) +
           "/" + settings.Prefix;
}

} // namespace celdara
