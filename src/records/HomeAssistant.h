// What an MQTT client publishes for Home Assistant: the topics of a modem, its state payload
// and the retained discovery configs of its sensors (MQTT discovery, sensor platform). Plain
// text from plain data; the MQTT client above only publishes it.
#pragma once

#include "records/PollRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace celdara {

// The first level of the state and availability topics when the user names none.
inline constexpr const char* kDefaultMqttPrefix = "celdara";

// The payloads of the availability topic, retained; "offline" is also the last will.
inline constexpr const char* kAvailableText = "online";
inline constexpr const char* kNotAvailableText = "offline";

// What tells one modem from another in topics and identifiers: the IMEI; where the modem
// gave none, the name of the port's /dev/serial/by-id/ link (`byId` may be the link's path
// or its name, or empty); else the port's name without its folder. Every character outside
// [a-zA-Z0-9_-] becomes '_', so that the key is one topic level and one object id; an empty
// result is "modem".
std::string DeviceKey(std::string_view imei, std::string_view byId, std::string_view port);

// "<prefix>/<key>/state" and "<prefix>/<key>/availability", for a key as DeviceKey gives
// it. The prefix is taken as given (it may hold levels of its own) without trailing '/'s; an
// empty one is kDefaultMqttPrefix.
std::string StateTopic(std::string_view prefix, std::string_view key);
std::string AvailabilityTopic(std::string_view prefix, std::string_view key);

// The state payload: the record as its JSON line.
std::string StatePayload(const TPollRecord& record);

// One message to publish retained.
struct TRetainedMessage {
    std::string Topic;
    std::string Payload;

    bool operator==(const TRetainedMessage&) const = default;
};

// The discovery configs of the sensors rsrp, rsrq, sinr, rssi, signal, operator,
// technology, bands, cell_id and registration, each under
// "homeassistant/sensor/celdara_<key>/<sensor>/config", as compact JSON; key and prefix as
// for StateTopic. The device block
// takes manufacturer, model, IMEI and firmware from `identity` (its Status is not read); the
// value templates read the state payload and give None, which Home Assistant shows as
// unknown, for a value the modem did not give.
std::vector<TRetainedMessage> DiscoveryMessages(const TPollRecord& identity, std::string_view key,
                                                std::string_view prefix);

} // namespace celdara
