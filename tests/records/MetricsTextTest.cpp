// The Prometheus page: each family from the record it reads, what the modem did not give
// left out, label values escaped, and the page as promtool reads it.
#include "records/MetricsText.h"

#include "modem/StatusDisplay.h"
#include "records/EnDcSample.h"
#include "records/RecordSamples.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#ifndef CELDARA_PROMTOOL
#define CELDARA_PROMTOOL "promtool"
#endif

namespace celdara {
namespace {

using namespace recordtests;

TMetricsInput Input(const TPollRecord& record, bool up = true) {
    return {"/dev/ttyUSB2", up, 1234, 5, record};
}

// A UMTS modem of +CSQ 99 that tells its serving cell as +QENG does.
TPollRecord UmtsRecord() {
    TPollRecord r = EnDcRecord();
    r.Status.SignalRaw = 99;
    TRadioStatus& radio = r.Status.Radio;
    radio = TRadioStatus{};
    radio.Tech = TAccessTech::Umts;
    radio.Serving.Tech = TAccessTech::Umts, radio.Serving.Channel = 10737;
    radio.Serving.PhysicalId = 33, radio.Serving.Rscp = -85, radio.Serving.EcIo = -6.5;
    return r;
}

// The lines of the page that start with `start`.
std::vector<std::string> LinesStarting(const std::string& page, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    return lines;
}

const std::string kCarrier =
    R"(port="/dev/ttyUSB2",role="PCC",tech="LTE",band="B3",channel="1300",pci="101"})";
const std::string kLeg =
    R"(port="/dev/ttyUSB2",role="SCC",tech="5G NSA",band="n78",channel="636768",pci="500"})";

struct FamilyCase {
    const char* name;
    TMetricsInput input;
    std::string line; // a whole line of the page
};

std::vector<FamilyCase> FamilyCases() {
    const TMetricsInput nsa = Input(EnDcRecord());
    TMetricsInput notRegistered = nsa;
    notRegistered.Last->Status.RegState = 2; // searching
    const TMetricsInput gsm = {"ttyUSB2", true, 1, 0, FullRecord()};
    // A GSM serving cell as +QENG tells it: no carriers, the cell stands for the primary.
    TMetricsInput gsmRadio = Input(EnDcRecord());
    TRadioStatus& radio = gsmRadio.Last->Status.Radio;
    radio = TRadioStatus{};
    radio.Tech = TAccessTech::Gsm;
    radio.Serving.Tech = TAccessTech::Gsm, radio.Serving.Channel = 23, radio.Serving.Band = 900;
    radio.Serving.PhysicalId = 35, radio.Serving.Rssi = -70;
    return {
        {"up", nsa, R"(celdara_up{port="/dev/ttyUSB2"} 1)"},
        {"port down", Input(EnDcRecord(), false), R"(celdara_up{port="/dev/ttyUSB2"} 0)"},
        {"modem", nsa,
         R"(celdara_modem_info{port="/dev/ttyUSB2",manufacturer="Quectel",model="RM500Q-GL",)"
         R"(imei="867698040123456",firmware="RM500QGLABR11A06M4G"} 1)"},
        {"operator", nsa,
         R"(celdara_operator_info{port="/dev/ttyUSB2",name="T-Mobile CZ",code="23001",)"
         R"(tech="5G NSA"} 1)"},
        {"registered home", nsa, R"(celdara_registered{port="/dev/ttyUSB2",domain="cs"} 1)"},
        {"registered roaming", nsa, R"(celdara_registered{port="/dev/ttyUSB2",domain="eps"} 1)"},
        {"searching", notRegistered, R"(celdara_registered{port="/dev/ttyUSB2",domain="cs"} 0)"},
        {"primary RSRP", nsa, "celdara_rsrp_dbm{" + kCarrier + " -95"},
        {"primary RSRQ", nsa, "celdara_rsrq_db{" + kCarrier + " -11"},
        {"primary RSSI", nsa, "celdara_rssi_dbm{" + kCarrier + " -65"},
        {"primary SINR", nsa, "celdara_sinr_db{" + kCarrier + " 12.5"},
        {"secondary", nsa,
         R"(celdara_rsrp_dbm{port="/dev/ttyUSB2",role="SCC",tech="LTE",band="B7",channel="3350",)"
         R"(pci="200"} -101)"},
        {"NR leg RSRP", nsa, "celdara_rsrp_dbm{" + kLeg + " -88"},
        {"NR leg RSRQ", nsa, "celdara_rsrq_db{" + kLeg + " -10.5"},
        {"NR leg SINR", nsa, "celdara_sinr_db{" + kLeg + " 18"},
        {"neighbour with its band from the channel", nsa,
         R"(celdara_rsrp_dbm{port="/dev/ttyUSB2",role="neighbour",tech="LTE",band="B20",)"
         R"(channel="6300",pci="7"} -110)"},
        {"bandwidth", nsa,
         R"(celdara_bandwidth_mhz{port="/dev/ttyUSB2",role="SCC",tech="LTE",band="B7"} 15)"},
        {"UMTS RSCP", Input(UmtsRecord()),
         R"(celdara_rscp_dbm{port="/dev/ttyUSB2",role="PCC",tech="UMTS",band="B1",)"
         R"(channel="10737",pci="33"} -85)"},
        {"UMTS Ec/Io", Input(UmtsRecord()),
         R"(celdara_ecio_db{port="/dev/ttyUSB2",role="PCC",tech="UMTS",band="B1",)"
         R"(channel="10737",pci="33"} -6.5)"},
        {"GSM serving cell of ^MONI", gsm,
         R"(celdara_rssi_dbm{port="ttyUSB2",role="PCC",tech="GSM",band="900",channel="23",)"
         R"(pci=""} -76)"},
        {"GSM serving cell of the radio status", gsmRadio,
         R"(celdara_rssi_dbm{port="/dev/ttyUSB2",role="PCC",tech="GSM",band="900",channel="23",)"
         R"(pci="35"} -70)"},
        {"GSM neighbour of ^MONP", gsm,
         R"(celdara_rssi_dbm{port="ttyUSB2",role="neighbour",tech="GSM",band="1800",)"
         R"(channel="700",pci=""} -91)"},
        {"cycles", nsa, R"(celdara_cycles_total{port="/dev/ttyUSB2"} 1234)"},
        {"timeouts", nsa, R"(celdara_cycle_timeouts_total{port="/dev/ttyUSB2"} 5)"},
        {"last cycle", nsa,
         R"(celdara_last_cycle_timestamp_seconds{port="/dev/ttyUSB2"} 1765290000.25)"},
        {"no cycle yet",
         {"ttyACM0", false, 0, 0, std::nullopt},
         R"(celdara_cycles_total{port="ttyACM0"} 0)"},
    };
}

TEST(MetricsText, EachFamilyHasItsSample) {
    for (const FamilyCase& c : FamilyCases()) {
        const std::string page = MetricsText(c.input);
        EXPECT_NE(page.find('\n' + c.line + '\n'), std::string::npos) << c.name << ": no line\n"
                                                                      << c.line << "\nin\n"
                                                                      << page;
    }
}

// The bar, the records and the page show one level.
TEST(MetricsText, SignalIsTheLevelOfTheBar) {
    for (const TPollRecord& record : {EnDcRecord(), UmtsRecord(), FullRecord()}) {
        const std::optional<int> level = MeasuredSignalLevelOf(record.Status);
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(LinesStarting(MetricsText(Input(record)), "celdara_signal_percent{"),
                  std::vector<std::string>{R"(celdara_signal_percent{port="/dev/ttyUSB2"} )" +
                                           std::to_string(*level)});
    }
}

struct AbsentCase {
    const char* name;
    TMetricsInput input;
    std::string absent; // the page holds no line that starts with it
};

std::vector<AbsentCase> AbsentCases() {
    TMetricsInput noLevel = Input(EnDcRecord());
    noLevel.Last->Status.SignalRaw = 99;
    noLevel.Last->Status.Radio = TRadioStatus{};
    TMetricsInput outOfRange = Input(EnDcRecord());
    outOfRange.Last->Status.RegState = -1;
    TMetricsInput notANumber = Input(EnDcRecord());
    notANumber.Last->Status.Radio.Carriers[0].Rsrp = std::nan("");
    TMetricsInput anonymous = Input(EnDcRecord());
    anonymous.Last->Manufacturer = anonymous.Last->Model = anonymous.Last->Imei = "";
    anonymous.Last->Firmware = "";
    TMetricsInput noOperator = Input(EnDcRecord());
    noOperator.Last->Status.OperatorName = "?";
    noOperator.Last->Status.OperatorCodeValid = false;
    const TMetricsInput none = {"ttyACM0", false, 0, 0, std::nullopt};
    return {
        {"RSCP on LTE", Input(EnDcRecord()), "celdara_rscp_dbm"},
        {"RSRQ of a carrier that gave none", Input(EnDcRecord()),
         R"(celdara_rsrq_db{port="/dev/ttyUSB2",role="SCC",tech="LTE",band="B7")"},
        {"5GS the modem did not tell", Input(EnDcRecord()),
         R"(celdara_registered{port="/dev/ttyUSB2",domain="5gs"})"},
        {"a state outside 0..11", outOfRange,
         R"(celdara_registered{port="/dev/ttyUSB2",domain="cs"})"},
        {"level not measured", noLevel, "celdara_signal_percent"},
        {"a level that is no number", notANumber, "celdara_rsrp_dbm{" + kCarrier},
        {"no identity", anonymous, "celdara_modem_info"},
        {"operator \"?\" without a code", noOperator, "celdara_operator_info"},
        {"measurements of a port that is down", Input(EnDcRecord(), false), "celdara_rsrp_dbm"},
        {"operator of a port that is down", Input(EnDcRecord(), false), "celdara_operator_info"},
        {"no record: no modem", none, "celdara_modem_info"},
        {"no record: no time", none, "celdara_last_cycle_timestamp_seconds"},
        {"no record: no family lines", none, "# HELP celdara_rsrp_dbm"},
    };
}

TEST(MetricsText, WhatTheModemDidNotGiveIsLeftOut) {
    for (const AbsentCase& c : AbsentCases()) {
        const std::string page = MetricsText(c.input);
        EXPECT_EQ(LinesStarting(page, c.absent), std::vector<std::string>{}) << c.name;
        static const std::regex noNumber(R"( [+-]?(nan|NaN|inf|Inf)\n)");
        EXPECT_FALSE(std::regex_search(page, noNumber)) << c.name;
    }
}

TEST(MetricsText, ADuplicateNeighbourKeepsTheFirst) {
    const std::string page = MetricsText(Input(EnDcRecord()));
    EXPECT_EQ(
        LinesStarting(
            page,
            R"(celdara_rsrp_dbm{port="/dev/ttyUSB2",role="neighbour",tech="LTE",band="B3",channel="1300",pci="102"})"),
        std::vector<std::string>{
            R"(celdara_rsrp_dbm{port="/dev/ttyUSB2",role="neighbour",tech="LTE",band="B3",channel="1300",pci="102"} -105)"});
}

TEST(MetricsText, LabelValuesAreEscaped) {
    TPollRecord record = EnDcRecord();
    record.Status.OperatorName = "A \"B\" \\ C\nD \xe9";
    TMetricsInput input = Input(record);
    input.Port = "/dev/odd\\\"port\n";
    const std::string page = MetricsText(input);
    EXPECT_NE(page.find(R"(celdara_operator_info{port="/dev/odd\\\"port\n",name="A \"B\" \\ C\nD )"
                        "\xc3\xa9\""),
              std::string::npos)
        << page;
    EXPECT_EQ(LinesStarting(page, "D ").size(), 0u) << "a raw line feed split a sample";
}

// One HELP and one TYPE line before each family's samples, each family once, and every
// sample under the TYPE of its own family.
TEST(MetricsText, FamiliesAreWholeAndOnce) {
    for (const TMetricsInput& input :
         {Input(EnDcRecord()), Input(UmtsRecord()), Input(EnDcRecord(), false),
          TMetricsInput{"ttyACM0", false, 0, 0, std::nullopt}}) {
        std::map<std::string, int> help, type;
        std::set<std::string> samples;
        std::string family;
        std::istringstream in(MetricsText(input));
        for (std::string line; std::getline(in, line);) {
            const std::string name = line.substr(0, line.find_first_of("{ "));
            if (line.rfind("# HELP ", 0) == 0) {
                family = line.substr(7, line.find(' ', 7) - 7);
                ++help[family];
            } else if (line.rfind("# TYPE ", 0) == 0) {
                EXPECT_EQ(line.substr(7, line.find(' ', 7) - 7), family) << line;
                ++type[family];
            } else {
                EXPECT_EQ(name, family) << line;
                EXPECT_TRUE(samples.insert(line.substr(0, line.rfind(' '))).second) << line;
            }
        }
        for (const auto& [name, count] : help)
            EXPECT_EQ(count, 1) << name;
        EXPECT_EQ(help.size(), type.size());
    }
}

// What promtool says of the page; empty when it passes.
std::string PromtoolProblems(const std::string& page) {
    const std::string path = testing::TempDir() + "celdara-metrics.txt";
    std::ofstream(path) << page;
    const std::string command =
        std::string(CELDARA_PROMTOOL) + " check metrics < '" + path + "' 2>&1; echo \"rc=$?\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "promtool could not be started";
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe))
        output += chunk;
    pclose(pipe);
    std::remove(path.c_str());
    return output == "rc=0\n" ? std::string() : output;
}

TEST(MetricsText, PromtoolAcceptsThePage) {
    const std::pair<const char*, TMetricsInput> pages[] = {
        {"EN-DC", Input(EnDcRecord())},
        {"UMTS", Input(UmtsRecord())},
        {"GSM", {"ttyUSB2", true, 3, 1, FullRecord()}},
        {"no cycle yet", {"ttyACM0", false, 0, 0, std::nullopt}},
    };
    for (const auto& [name, input] : pages)
        EXPECT_EQ(PromtoolProblems(MetricsText(input)), "") << name;
}

} // namespace
} // namespace celdara
