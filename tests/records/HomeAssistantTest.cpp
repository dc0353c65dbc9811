// The MQTT side for Home Assistant: the device key and topics, the discovery configs as
// strict JSON with what discovery needs, and value templates that read the state payload
// as it is written, rendered by Jinja as Home Assistant renders them.
#include "records/HomeAssistant.h"

#include "modem/StatusDisplay.h"
#include "records/EnDcSample.h"
#include "records/JsonTree.h"
#include "records/RecordFields.h"
#include "records/RecordSamples.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace celdara {
namespace {

using namespace recordtests;

const std::vector<std::string> kSensorKeys = {"rsrp",    "rsrq",        "sinr",       "rssi",
                                              "signal",  "operator",    "technology", "bands",
                                              "cell_id", "registration"};

struct KeyCase {
    const char* name;
    std::string imei, byId, port;
    std::string key;
};

TEST(HomeAssistant, DeviceKey) {
    const KeyCase cases[] = {
        {"IMEI", "867698040123456", "/dev/serial/by-id/usb-Quectel-if02", "/dev/ttyUSB2",
         "867698040123456"},
        {"IMEI with blanks around it", " 867698040123456 ", "", "/dev/ttyUSB2", "867698040123456"},
        {"no IMEI: the by-id link's name", "",
         "/dev/serial/by-id/usb-Quectel_RM500Q-GL_0123abcd-if02-port0", "/dev/ttyUSB2",
         "usb-Quectel_RM500Q-GL_0123abcd-if02-port0"},
        {"no IMEI: a by-id name alone", "", "usb-Sierra_EM7455-if03", "/dev/ttyUSB2",
         "usb-Sierra_EM7455-if03"},
        {"no IMEI, no by-id: the port's name", "", "", "/dev/ttyUSB2", "ttyUSB2"},
        {"a built-in port", "", "", "virtual-lte-modem", "virtual-lte-modem"},
        {"topic wildcards, levels, dots and blanks", "35+#/a b.c", "", "", "35___a_b_c"},
        {"a by-id name with a colon", "", "/dev/serial/by-id/pci-0000:00:14.0-usb", "",
         "pci-0000_00_14_0-usb"},
        {"not ASCII", "", "",
         "/dev/m\xc3\xb3"
         "dem",
         "m__dem"},
        {"nothing at all", "", "", "", "modem"},
        {"a folder alone", "", "", "/dev/", "modem"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(DeviceKey(c.imei, c.byId, c.port), c.key) << c.name;
}

TEST(HomeAssistant, Topics) {
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"default prefix", kDefaultMqttPrefix, "celdara/867698040123456"},
        {"prefix of two levels", "fleet/roof", "fleet/roof/867698040123456"},
        {"trailing slashes", "fleet//", "fleet/867698040123456"},
        {"no prefix", "", "celdara/867698040123456"},
    };
    for (const auto& [name, prefix, base] : cases) {
        EXPECT_EQ(StateTopic(prefix, "867698040123456"), base + "/state") << name;
        EXPECT_EQ(AvailabilityTopic(prefix, "867698040123456"), base + "/availability") << name;
    }
}

std::string Text(const TJson* value) {
    return value && value->Kind == TJson::TKind::String ? value->Text : "(not a string)";
}

// Every config: strict JSON, its topic, the members discovery needs and the device block.
TEST(HomeAssistant, DiscoveryConfigs) {
    TPollRecord identity = EnDcRecord();
    identity.Model = "RM500Q-GL \"5G\"\n\x01";
    const std::string key = DeviceKey(identity.Imei, "", identity.Port);
    const std::vector<TRetainedMessage> messages = DiscoveryMessages(identity, key, "fleet");
    ASSERT_EQ(messages.size(), kSensorKeys.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const std::string& sensor = kSensorKeys[i];
        const std::string id = "celdara_867698040123456_" + sensor;
        EXPECT_EQ(messages[i].Topic,
                  "homeassistant/sensor/celdara_867698040123456/" + sensor + "/config");
        EXPECT_TRUE(IsJson(messages[i].Payload)) << messages[i].Payload;
        const std::optional<TJson> config = ParseJson(messages[i].Payload);
        ASSERT_TRUE(config && config->Kind == TJson::TKind::Object) << messages[i].Payload;
        EXPECT_NE(Text(config->Member("name")), "(not a string)") << sensor;
        EXPECT_EQ(Text(config->Member("unique_id")), id);
        EXPECT_EQ(Text(config->Member("object_id")), id);
        EXPECT_EQ(Text(config->Member("default_entity_id")), "sensor." + id);
        EXPECT_EQ(Text(config->Member("state_topic")), "fleet/867698040123456/state");
        EXPECT_EQ(Text(config->Member("availability_topic")), "fleet/867698040123456/availability");
        EXPECT_EQ(Text(config->Member("payload_available")), "online");
        EXPECT_EQ(Text(config->Member("payload_not_available")), "offline");
        EXPECT_NE(Text(config->Member("value_template")).find("value_json"), std::string::npos);
        const TJson* device = config->Member("device");
        ASSERT_TRUE(device) << sensor;
        const TJson* identifiers = device->Member("identifiers");
        ASSERT_TRUE(identifiers && identifiers->Items.size() == 1) << sensor;
        EXPECT_EQ(identifiers->Items[0].Text, "867698040123456");
        EXPECT_EQ(Text(device->Member("manufacturer")), "Quectel");
        EXPECT_EQ(Text(device->Member("model")), "RM500Q-GL \"5G\"\n\\u0001");
        EXPECT_EQ(Text(device->Member("sw_version")), "RM500QGLABR11A06M4G");
        EXPECT_EQ(Text(device->Member("name")), "Quectel RM500Q-GL \"5G\"\n\\u0001");
    }
}

TEST(HomeAssistant, ANamelessModemIsNamedByItsKey) {
    TPollRecord identity;
    identity.Port = "/dev/ttyUSB2";
    const std::string key = DeviceKey("", "/dev/serial/by-id/usb-Foo_Bar-if00", identity.Port);
    for (const TRetainedMessage& m : DiscoveryMessages(identity, key, kDefaultMqttPrefix)) {
        EXPECT_EQ(m.Topic.rfind("homeassistant/sensor/celdara_usb-Foo_Bar-if00/", 0), 0u);
        const std::optional<TJson> config = ParseJson(m.Payload);
        ASSERT_TRUE(config);
        EXPECT_EQ(Text(config->Member("state_topic")), "celdara/usb-Foo_Bar-if00/state");
        const TJson* device = config->Member("device");
        ASSERT_TRUE(device);
        EXPECT_EQ(device->Member("identifiers")->Items.at(0).Text, "usb-Foo_Bar-if00");
        EXPECT_EQ(Text(device->Member("name")), "Modem usb-Foo_Bar-if00");
        // What the modem did not tell is not claimed.
        EXPECT_EQ(device->Member("manufacturer"), nullptr);
        EXPECT_EQ(device->Member("sw_version"), nullptr);
    }
}

struct ClassCase {
    std::string sensor;
    const char* deviceClass; // nullptr: none
    const char* unit;
    bool measurement;
};

TEST(HomeAssistant, SignalSensorsHaveTheirClassAndUnit) {
    const ClassCase cases[] = {
        {"rsrp", "signal_strength", "dBm", true}, {"rsrq", "signal_strength", "dB", true},
        {"sinr", "signal_strength", "dB", true},  {"rssi", "signal_strength", "dBm", true},
        {"signal", nullptr, "%", true},           {"operator", nullptr, nullptr, false},
        {"technology", nullptr, nullptr, false},  {"bands", nullptr, nullptr, false},
        {"cell_id", nullptr, nullptr, false},     {"registration", nullptr, nullptr, false},
    };
    const auto messages = DiscoveryMessages(EnDcRecord(), "k", kDefaultMqttPrefix);
    for (const ClassCase& c : cases) {
        const auto found = std::find_if(messages.begin(), messages.end(), [&](const auto& m) {
            return m.Topic == "homeassistant/sensor/celdara_k/" + c.sensor + "/config";
        });
        ASSERT_NE(found, messages.end()) << c.sensor;
        const TJson config = ParseJson(found->Payload).value();
        auto member = [&](const char* name) {
            const TJson* value = config.Member(name);
            return value ? value->Text : std::string("(none)");
        };
        EXPECT_EQ(member("device_class"), c.deviceClass ? c.deviceClass : "(none)") << c.sensor;
        EXPECT_EQ(member("unit_of_measurement"), c.unit ? c.unit : "(none)") << c.sensor;
        EXPECT_EQ(member("state_class"), c.measurement ? "measurement" : "(none)") << c.sensor;
    }
}

// ---- the templates against the state payload ---------------------------------------------

// Whether `path` (members apart by dots) leads through `json`; an array on the way must have
// items, and each of them the rest of the path.
bool HasPath(const TJson& json, const std::vector<std::string>& path, std::size_t from = 0) {
    if (from == path.size())
        return true;
    if (json.Kind == TJson::TKind::Array)
        return !json.Items.empty() &&
               std::all_of(json.Items.begin(), json.Items.end(),
                           [&](const TJson& item) { return HasPath(item, path, from); });
    const TJson* member = json.Member(path[from]);
    return member && HasPath(*member, path, from + 1);
}

std::vector<std::string> Split(const std::string& dotted) {
    std::vector<std::string> names;
    std::istringstream in(dotted);
    for (std::string part; std::getline(in, part, '.');)
        if (!part.empty())
            names.push_back(part);
    return names;
}

// The members of the state payload a template reads: `value_json.a.b`, and through a name
// it sets to (or loops over) a part of value_json.
std::vector<std::string> PathsRead(const std::string& jinja) {
    std::map<std::string, std::string> alias = {{"value_json", ""}};
    static const std::regex named(R"((?:set|for) (\w+) (?:=|in) value_json((?:\.\w+)*))");
    for (std::sregex_iterator m(jinja.begin(), jinja.end(), named), end; m != end; ++m)
        alias[(*m)[1]] = (*m)[2];
    static const std::regex use(R"(\b([A-Za-z_]\w*)((?:\.[A-Za-z_]\w*)+))");
    std::vector<std::string> paths;
    for (std::sregex_iterator m(jinja.begin(), jinja.end(), use), end; m != end; ++m)
        if (alias.count((*m)[1]))
            paths.push_back(alias[(*m)[1]] + std::string((*m)[2]));
    return paths;
}

// Each member a template reads is one the state payload has: a null on the way passes only
// where another sample gives the object (a GSM modem has its serving cell in serving_cell,
// an LTE one in radio_serving_cell).
TEST(HomeAssistant, TemplatesReadMembersTheStateHas) {
    const std::vector<TJson> states = {ParseJson(StatePayload(EnDcRecord())).value(),
                                       ParseJson(StatePayload(FullRecord())).value()};
    for (const TRetainedMessage& m : DiscoveryMessages(EnDcRecord(), "k", "celdara")) {
        const std::string jinja = ParseJson(m.Payload)->Member("value_template")->Text;
        const std::vector<std::string> paths = PathsRead(jinja);
        EXPECT_FALSE(paths.empty()) << m.Topic;
        for (const std::string& path : paths) {
            const std::vector<std::string> names = Split(path);
            const bool found = std::any_of(states.begin(), states.end(),
                                           [&](const TJson& s) { return HasPath(s, names); });
            EXPECT_TRUE(found) << m.Topic << " reads " << path << ", which no state has";
            for (const TJson& state : states)
                EXPECT_TRUE(state.Member(names.at(0))) << m.Topic << ": " << names[0];
        }
    }
}

// Renders each template against its payload with Jinja's sandbox, as Home Assistant does
// (value and value_json), and gives one line per case: the text or "ERROR <what>".
const char* const kRenderer = R"py(
import json, sys
from jinja2.sandbox import ImmutableSandboxedEnvironment
env = ImmutableSandboxedEnvironment()
for line in sys.stdin:
    case = json.loads(line)
    try:
        text = env.from_string(case["t"]).render(value=case["v"], value_json=json.loads(case["v"]))
        print(text.replace("\n", "\\n"))
    except Exception as e:
        print("ERROR", type(e).__name__, e)
)py";

std::vector<std::string> Rendered(const std::vector<std::pair<std::string, std::string>>& cases) {
    const std::string dir = testing::TempDir();
    std::ofstream(dir + "celdara-render.py") << kRenderer;
    {
        std::ofstream input(dir + "celdara-render.jsonl");
        for (const auto& [jinja, payload] : cases)
            input << "{\"t\":" << recordfields::JsonString(jinja)
                  << ",\"v\":" << recordfields::JsonString(payload) << "}\n";
    }
    const std::string command =
        "python3 '" + dir + "celdara-render.py' < '" + dir + "celdara-render.jsonl' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[4096];
    std::string output;
    while (pipe && std::fgets(chunk, sizeof chunk, pipe))
        output += chunk;
    if (pipe)
        pclose(pipe);
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string TemplateOf(const std::string& sensor) {
    for (const TRetainedMessage& m : DiscoveryMessages(EnDcRecord(), "k", "celdara"))
        if (m.Topic == "homeassistant/sensor/celdara_k/" + sensor + "/config")
            return ParseJson(m.Payload)->Member("value_template")->Text;
    ADD_FAILURE() << "no sensor " << sensor;
    return {};
}

struct RenderCase {
    const char* name;
    std::string sensor;
    TPollRecord record;
    std::string state; // what Home Assistant gets; "None" is its unknown
};

std::vector<RenderCase> RenderCases() {
    TPollRecord cleared = EnDcRecord();
    cleared.Status = TModemStatus{};
    TPollRecord lteOnly = EnDcRecord();
    lteOnly.Status.RegState = 0, lteOnly.Status.Radio.EpsRegState = 1;
    TPollRecord codeOnly = EnDcRecord();
    codeOnly.Status.OperatorNameValid = false;
    const std::optional<int> level = MeasuredSignalLevelOf(EnDcRecord().Status);
    return {
        {"RSRP", "rsrp", EnDcRecord(), "-95.0"},
        {"RSRQ", "rsrq", EnDcRecord(), "-11.0"},
        {"SINR", "sinr", EnDcRecord(), "12.5"},
        {"RSSI of LTE", "rssi", EnDcRecord(), "-65.0"},
        {"RSSI of GSM's ^MONI", "rssi", FullRecord(), "-76"},
        {"signal", "signal", EnDcRecord(), std::to_string(level.value_or(-1))},
        {"operator", "operator", EnDcRecord(), "T-Mobile CZ"},
        {"operator known by its code", "operator", codeOnly, "23001"},
        {"technology", "technology", EnDcRecord(), "5G NSA"},
        {"bands with the NR leg", "bands", EnDcRecord(), "B3+B7+n78"},
        {"cell id", "cell_id", EnDcRecord(), std::to_string(0x1A2B3C4)},
        {"registration", "registration", EnDcRecord(), "registered, home network"},
        {"registered in EPS alone", "registration", lteOnly, "registered, home network"},
        {"RSRP of GSM", "rsrp", FullRecord(), "None"},
        {"bands of GSM", "bands", FullRecord(), "None"},
        {"technology of GSM's ^MONI", "technology", FullRecord(), "None"},
    };
}

TEST(HomeAssistant, TemplatesRenderTheStateOrUnknown) {
    std::vector<RenderCase> cases = RenderCases();
    // Of a cleared status every sensor is unknown.
    for (const std::string& sensor : kSensorKeys) {
        TPollRecord cleared = EnDcRecord();
        cleared.Status = TModemStatus{};
        cases.push_back({"cleared", sensor, cleared, "None"});
    }
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const RenderCase& c : cases)
        inputs.emplace_back(TemplateOf(c.sensor), StatePayload(c.record));
    const std::vector<std::string> rendered = Rendered(inputs);
    ASSERT_EQ(rendered.size(), cases.size()) << (rendered.empty() ? "" : rendered[0]);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rendered[i], cases[i].state) << cases[i].name << " (" << cases[i].sensor << ")";
}

} // namespace
} // namespace celdara
