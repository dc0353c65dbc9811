// Every simulated modem tells its identity as its vendor's manual lays it out, and the
// program's own parsers read it back: a valid IMEI of its own from AT+CGSN and the
// vendor's revision from AT+CGMR.
#include "SimHarness.h"
#include "modem/ReplyParsers.h"
#include "simulator/SimSerialDevice.h"

#include <gtest/gtest.h>
#include <set>

namespace celdara::test {
namespace {

// The IMEI's Luhn check (3GPP TS 23.003 6.2.1, Annex B) holds.
bool LuhnValid(const std::string& digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int d = digits[digits.size() - 1 - i] - '0';
        if (i % 2 == 1)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

// The information lines of a reply that ended with OK.
std::vector<std::string> Answer(SimHarness& h, const char* command) {
    std::vector<std::string> lines = h.Command(command);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "OK") << command;
    if (!lines.empty())
        lines.pop_back();
    return lines;
}

struct TRevisionRow {
    const char* Dialect;
    const char* Model;
    const char* Line;     // what AT+CGMR's information line reads
    const char* Revision; // what the program keeps of it
};

void PrintTo(const TRevisionRow& row, std::ostream* os) {
    *os << row.Dialect;
}

class SimIdentity : public ::testing::TestWithParam<TRevisionRow> {};

TEST_P(SimIdentity, AnswersAValidImeiAndTheVendorsRevision) {
    TSimModemOptions o = QuietOptions(11);
    o.Echo = false;
    o.Dialect = GetParam().Dialect;
    o.Model = GetParam().Model;
    SimHarness h(o);
    const std::vector<std::string> imeiLines = Answer(h, "AT+CGSN\r");
    const std::optional<std::string> imei = ParseImei(imeiLines);
    ASSERT_TRUE(imei.has_value());
    EXPECT_EQ(*imei, h.modem.Imei());
    EXPECT_EQ(imei->size(), 15u);
    EXPECT_TRUE(LuhnValid(*imei)) << *imei;

    const std::vector<std::string> revisionLines = Answer(h, "AT+CGMR\r");
    EXPECT_EQ(revisionLines, std::vector<std::string>{GetParam().Line});
    EXPECT_EQ(ParseRevision(revisionLines), std::optional<std::string>(GetParam().Revision));
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, SimIdentity,
    ::testing::Values(
        TRevisionRow{"gsm", "", "03.04", "03.04"}, TRevisionRow{"3gpp", "", "1.0.0", "1.0.0"},
        TRevisionRow{"quectel", "RM500Q-GL", "RM500QGLABR11A06M4G", "RM500QGLABR11A06M4G"},
        TRevisionRow{"quectel", "EG25", "EG25ABR11A06M4G", "EG25ABR11A06M4G"},
        TRevisionRow{"simcom", "SIM7600E", "+CGMR: LE20B04SIM7600EM22", "LE20B04SIM7600EM22"},
        TRevisionRow{"huawei", "ME909s-120", "11.617.01.00.00", "11.617.01.00.00"},
        TRevisionRow{"cinterion", "ELS61-E", "01.000", "01.000"},
        TRevisionRow{"telit", "LE910C4-EU", "25.20.676", "25.20.676"},
        TRevisionRow{"sierra", "EM7455",
                     "SWI9X30C_02.24.05.06 r7040 CARMD-EV-FRMWR2 2017/05/19 02:05:56",
                     "SWI9X30C_02.24.05.06 r7040 CARMD-EV-FRMWR2 2017/05/19 02:05:56"},
        TRevisionRow{"fibocom", "FM350-GL", "81600.0000.00.29.21.05_GC",
                     "81600.0000.00.29.21.05_GC"},
        TRevisionRow{"ublox", "SARA-R500S", "11.40", "11.40"}),
    [](const ::testing::TestParamInfo<TRevisionRow>& info) {
        return std::string(info.param.Dialect) + "_" + std::to_string(info.index);
    });

TEST(SimIdentityTest, TheBuiltInModemsHaveIMEIsOfTheirOwn) {
    std::set<std::string> imeis;
    for (const char* port : {kVirtualModemPort, kFaultyVirtualModemPort, kLteVirtualModemPort}) {
        SimHarness h(SimDeviceOptions(port));
        h.Command("ATE0\r");
        const std::optional<std::string> imei = ParseImei(Answer(h, "AT+CGSN\r"));
        ASSERT_TRUE(imei.has_value()) << port;
        EXPECT_TRUE(LuhnValid(*imei)) << port << " " << *imei;
        imeis.insert(*imei);
    }
    EXPECT_EQ(imeis.size(), 3u);
}

TEST(SimIdentityTest, AFaultRefusesTheIdentity) {
    TSimModemOptions o = QuietOptions();
    o.Echo = false;
    std::string message;
    ASSERT_TRUE(ApplySimFault("error=+CGSN,+CGMR", o.Faults, message)) << message;
    SimHarness h(o);
    EXPECT_EQ(h.Command("AT+CGSN\r"), std::vector<std::string>{"ERROR"});
    EXPECT_EQ(h.Command("AT+CGMR\r"), std::vector<std::string>{"ERROR"});
}

} // namespace
} // namespace celdara::test
