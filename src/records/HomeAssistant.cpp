#include "records/HomeAssistant.h"

#include "records/RecordFields.h"
#include "records/RecordFormat.h"

namespace celdara {

namespace {

using recordfields::JsonString;

bool TopicSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TopicPrefix(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == '/')
        prefix.remove_suffix(1);
    return prefix.empty() ? std::string(kDefaultMqttPrefix) : std::string(prefix);
}

// One sensor of the device. The value templates are Jinja as Home Assistant renders them:
// the state payload is `value_json`; a member that is null, or one read from a null object,
// renders "None", which the MQTT sensor takes as its state being unknown (numeric sensors
// since Home Assistant 2023.2, home-assistant/core#87004; text sensors since 2024.10, #127032).
// An empty text would be ignored by a numeric sensor and keep the last value shown.
struct TSensor {
    const char* Key;
    const char* Name;
    const char* Template;
    const char* DeviceClass; // nullptr: none
    const char* Unit;        // nullptr: none
    bool Measurement;        // state_class measurement: a number Home Assistant keeps statistics of
    const char* Icon;        // nullptr: the device class's
};

// The serving cell is the primary carrier; on 5G NSA the LTE anchor. A GSM modem of ^MONI
// has its RSSI as the serving cell's dBm.
constexpr TSensor kSensors[] = {
    {"rsrp", "RSRP", "{{ value_json.radio_serving_cell.rsrp | default(None) }}", "signal_strength",
     "dBm", true, nullptr},
    {"rsrq", "RSRQ", "{{ value_json.radio_serving_cell.rsrq | default(None) }}", "signal_strength",
     "dB", true, nullptr},
    {"sinr", "SINR", "{{ value_json.radio_serving_cell.sinr | default(None) }}", "signal_strength",
     "dB", true, nullptr},
    {"rssi", "RSSI",
     "{% set c = value_json.radio_serving_cell %}"
     "{{ c.rssi if c and c.rssi is not none else value_json.serving_cell.dbm | default(None) }}",
     "signal_strength", "dBm", true, nullptr},
    {"signal", "Signal", "{{ value_json.signal_percent }}", nullptr, "%", true,
     "mdi:signal-cellular-3"},
    {"operator", "Operator", "{{ value_json.operator_name or value_json.operator_code or None }}",
     nullptr, nullptr, false, "mdi:radio-tower"},
    {"technology", "Technology", "{{ value_json.access_tech or None }}", nullptr, nullptr, false,
     "mdi:network"},
    // "B3+B7+n78": the carriers in use with a known band.
    {"bands", "Bands",
     "{% set ns = namespace(b=[]) %}"
     "{% for c in value_json.carriers if c.band is not none %}"
     "{% set ns.b = ns.b + [('n' if c.tech in ['5G NSA', '5G SA'] else 'B') ~ c.band] %}"
     "{% endfor %}{{ ns.b | join('+') if ns.b else None }}",
     nullptr, nullptr, false, "mdi:sine-wave"},
    {"cell_id", "Cell ID", "{{ value_json.radio_serving_cell.cell_id | default(None) }}", nullptr,
     nullptr, false, "mdi:identifier"},
    // The words of the first domain that is registered (states 1, 5, 6, 7, 9, 10), else of
    // the first that tells a state: an LTE-only subscription is registered in EPS while
    // +CREG says it is not.
    {"registration", "Registration",
     "{% set v = value_json %}{% set ns = namespace(told=None, registered=None) %}"
     "{% for state, words in [(v.registration_state, v.registration), "
     "(v.eps_registration_state, v.eps_registration), "
     "(v.nr_registration_state, v.nr_registration)] if words %}"
     "{% set ns.told = ns.told or words %}"
     "{% if state in [1, 5, 6, 7, 9, 10] %}{% set ns.registered = ns.registered or words %}"
     "{% endif %}{% endfor %}{{ ns.registered or ns.told }}",
     nullptr, nullptr, false, "mdi:sim"},
};

std::string Member(const char* name, const std::string& value) {
    return "," + JsonString(name) + ":" + JsonString(value);
}

std::string DeviceBlock(const TPollRecord& identity, std::string_view key) {
    const std::string manufacturer = TextAsUtf8(Trimmed(identity.Manufacturer));
    const std::string model = TextAsUtf8(Trimmed(identity.Model));
    const std::string firmware = TextAsUtf8(Trimmed(identity.Firmware));
    std::string name = manufacturer + (manufacturer.empty() || model.empty() ? "" : " ") + model;
    if (name.empty())
        name = "Modem " + std::string(key);
    std::string block = "{\"identifiers\":[" + JsonString(std::string(key)) + "]";
    block += Member("name", name);
    if (!manufacturer.empty())
        block += Member("manufacturer", manufacturer);
    if (!model.empty())
        block += Member("model", model);
    if (!firmware.empty())
        block += Member("sw_version", firmware);
    return block + "}";
}

std::string SensorConfig(const TSensor& sensor, const std::string& device,
                         const std::string& objectId, std::string_view prefix,
                         std::string_view key) {
    std::string config = "{" + JsonString("name") + ":" + JsonString(sensor.Name);
    config += Member("unique_id", objectId);
    // object_id until Home Assistant 2025.10, default_entity_id since.
    config += Member("object_id", objectId);
    config += Member("default_entity_id", "sensor." + objectId);
    config += Member("state_topic", StateTopic(prefix, key));
    config += Member("value_template", sensor.Template);
    config += Member("availability_topic", AvailabilityTopic(prefix, key));
    config += Member("payload_available", kAvailableText);
    config += Member("payload_not_available", kNotAvailableText);
    if (sensor.DeviceClass)
        config += Member("device_class", sensor.DeviceClass);
    if (sensor.Unit)
        config += Member("unit_of_measurement", sensor.Unit);
    if (sensor.Measurement)
        config += Member("state_class", "measurement");
    if (sensor.Icon)
        config += Member("icon", sensor.Icon);
    return config + ",\"device\":" + device + "}";
}

} // namespace

std::string DeviceKey(std::string_view imei, std::string_view byId, std::string_view port) {
    std::string_view source = Trimmed(imei);
    if (source.empty())
        source = BaseName(Trimmed(byId));
    if (source.empty())
        source = BaseName(Trimmed(port));
    std::string key;
    for (const char c : source)
        key += TopicSafe(c) ? c : '_';
    return key.empty() ? "modem" : key;
}

std::string StateTopic(std::string_view prefix, std::string_view key) {
    return TopicPrefix(prefix) + "/" + std::string(key) + "/state";
}

std::string AvailabilityTopic(std::string_view prefix, std::string_view key) {
    return TopicPrefix(prefix) + "/" + std::string(key) + "/availability";
}

std::string StatePayload(const TPollRecord& record) {
    return FormatRecord(TRecordFormat::JsonLines, record);
}

std::vector<TRetainedMessage> DiscoveryMessages(const TPollRecord& identity, std::string_view key,
                                                std::string_view prefix) {
    const std::string device = DeviceBlock(identity, key);
    const std::string node = "celdara_" + std::string(key);
    std::vector<TRetainedMessage> messages;
    for (const TSensor& sensor : kSensors)
        messages.push_back({"homeassistant/sensor/" + node + "/" + sensor.Key + "/config",
                            SensorConfig(sensor, device, node + "_" + sensor.Key, prefix, key)});
    return messages;
}

} // namespace celdara
