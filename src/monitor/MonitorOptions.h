// The command line of celdara-monitor.
#pragma once

#include "net/ListenAddress.h"
#include "net/MqttSettings.h"
#include "records/RecordFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace celdara {

// The longest --interval: a day, whose milliseconds the machine's wait still holds.
inline constexpr double kMaxIntervalSeconds = 86400;

struct TMonitorOptions {
    TRecordFormat Format = TRecordFormat::Text;
    double IntervalSeconds = 0; // one poll cycle this often; 0: without pause
    long Count = 0;             // stop after this many records; 0: never
    std::string OutputFile;     // append here instead of standard output
    std::string Operator;       // "auto", a numeric code, or empty for no switch
    bool ListPorts = false;
    bool Scan = false; // list the networks the modem finds (AT+COPS=?) and exit
    bool Help = false;
    bool Version = false;
    std::string Port;
    std::optional<TListenAddress> Listen; // --listen: serve /metrics and /record.json there
    // --mqtt, --mqtt-ca and --mqtt-password-file as given, and the broker settings made of
    // them with CELDARA_MQTT_PASSWORD; no settings without --mqtt.
    std::string MqttUrl;
    std::string MqttCaFile;
    std::string MqttPasswordFile;
    std::optional<TMqttSettings> Mqtt;
};

// The usage text that --help prints and a bad command line follows.
std::string MonitorUsage();

// Parses the arguments after the program name. On a bad command line, nothing and a
// sentence that says what is wrong in `error`.
std::optional<TMonitorOptions> ParseMonitorOptions(const std::vector<std::string>& args,
                                                   std::string& error);

} // namespace celdara
