// The modem's identity beyond its name: the IMEI of AT+CGSN and the revision of AT+CGMR, read
// as 27.007 (5.3, 5.4) and the vendors' manuals lay them out, and asked so that a modem that
// refuses them, or says nothing, is polled all the same.
#include "MonitorFixture.h"
#include "modem/ReplyParsers.h"

#include <optional>

namespace celdara::testing {
namespace {

struct TIdentityCase {
    const char* Name;
    std::vector<std::string> Lines; // the information lines of the reply
    std::optional<std::string> Expected;
};

void PrintTo(const TIdentityCase& row, std::ostream* os) {
    *os << row.Name;
}

std::string CaseName(const ::testing::TestParamInfo<TIdentityCase>& info) {
    return info.param.Name;
}

class ImeiTest : public ::testing::TestWithParam<TIdentityCase> {};

TEST_P(ImeiTest, ReadsTheLayout) {
    EXPECT_EQ(ParseImei(GetParam().Lines), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ImeiTest,
    ::testing::Values(
        // 27.007 5.4, <snt> omitted: "<sn>" alone (its example IMEI).
        TIdentityCase{"Bare3gpp", {"490154203237518"}, "490154203237518"},
        // u-blox AT Commands Manual (UBX-13002752) 4.7 +CGSN: the bare IMEI, leading zeros
        // kept.
        TIdentityCase{"BareUbloxLeadingZeros", {"004999010640000"}, "004999010640000"},
        // 27.007 5.4 <snt>=1 and the nRF91 AT Commands example: +CGSN: "<imei>".
        TIdentityCase{"PrefixedAndQuoted", {"+CGSN: \"352656100367872\""}, "352656100367872"},
        // Motorola G24-L AT Commands Reference Manual, +CGSN: "+CGSN: <sn>" unquoted.
        TIdentityCase{"PrefixedUnquoted", {"+CGSN: 490154203237518"}, "490154203237518"},
        // Quectel BC26 AT Commands Manual 2.7: "+CGSN:<imei>" without a blank.
        TIdentityCase{"PrefixedWithoutBlank", {"+CGSN:490154203237518"}, "490154203237518"},
        // Some firmware quotes the bare form.
        TIdentityCase{"BareQuoted", {"\"352656100367872\""}, "352656100367872"},
        // 27.007 5.4 <snt>=2: the IMEISV, 16 digits.
        TIdentityCase{"ImeiSv", {"+CGSN: \"3526561003678701\""}, "3526561003678701"},
        TIdentityCase{"FourteenDigitsWithoutCheckDigit", {"35265610036787"}, "35265610036787"},
        TIdentityCase{"SeventeenDigits", {"35265610036787012"}, "35265610036787012"},
        TIdentityCase{"ThirteenDigits", {"3526561003678"}, std::nullopt},
        TIdentityCase{"EighteenDigits", {"352656100367870123"}, std::nullopt},
        // Quectel BC26 2.7: the bare AT+CGSN gives the UE's 128-bit UUID, no IMEI.
        TIdentityCase{"BC26Uuid", {"a1b2c3d4-e5f6-4711-8899-aabbccddeeff"}, std::nullopt},
        // Huawei MC509 (CDMA) 3.5: an ESN of eight hex digits.
        TIdentityCase{"HexEsn", {"+GSN:80A1B2C3"}, std::nullopt},
        TIdentityCase{"DigitsWithALetter", {"35265610036787X"}, std::nullopt},
        TIdentityCase{"DigitsWithABlank", {"3526561 00367872"}, std::nullopt},
        TIdentityCase{"PrefixWithoutValue", {"+CGSN:"}, std::nullopt},
        TIdentityCase{"EmptyQuotes", {"+CGSN: \"\""}, std::nullopt},
        TIdentityCase{"OnlyOk", {}, std::nullopt},
        // A stray line before the IMEI does not hide it.
        TIdentityCase{"AfterAnotherLine", {"", "490154203237518"}, "490154203237518"}),
    CaseName);

class RevisionTest : public ::testing::TestWithParam<TIdentityCase> {};

TEST_P(RevisionTest, ReadsTheLayout) {
    EXPECT_EQ(ParseRevision(GetParam().Lines), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RevisionTest,
    ::testing::Values(
        // 27.007 5.3 "<revision>"; Quectel EC25&EC21 AT Commands Manual 2.6 writes it bare.
        TIdentityCase{"BareQuectel", {"EC25EFAR06A03M4G"}, "EC25EFAR06A03M4G"},
        // Huawei MC509 AT Command Interface Specification 3.4.4: bare, without quotes.
        TIdentityCase{"BareHuawei", {"11.105.01.00.000"}, "11.105.01.00.000"},
        // SIM7500_SIM7600 Series AT Command Manual, AT+CGMR: "+CGMR: <revision>".
        TIdentityCase{"PrefixedSimcom", {"+CGMR: LE20B04SIM7600M22"}, "LE20B04SIM7600M22"},
        // SIM800 Series AT Command Manual, AT+CGMR: "Revision:<revision>".
        TIdentityCase{"RevisionLabelSim800", {"Revision:1418B04SIM800L24"}, "1418B04SIM800L24"},
        TIdentityCase{"RevisionLabelWithBlank", {"Revision: 1418B04SIM800L24"}, "1418B04SIM800L24"},
        // Motorola G24-L AT Commands Reference Manual: +CGMR: "<revision>", quoted, blanks
        // inside kept.
        TIdentityCase{
            "PrefixedQuoted", {"+CGMR: \"G24-L SW 4-0.210-000\""}, "G24-L SW 4-0.210-000"},
        // Quectel BC95 AT Commands Manual, AT+CGMR: one component a line; the first is kept.
        TIdentityCase{"ComponentLinesBC95",
                      {"SECURITY,V100R100C10B657SP2", "PROTOCOL,V100R100C10B657SP2"},
                      "SECURITY,V100R100C10B657SP2"},
        TIdentityCase{"BlanksAround", {"   RM500QGLABR11A06M4G  "}, "RM500QGLABR11A06M4G"},
        TIdentityCase{"ControlCharactersDropped",
                      {"EC25\x1b[2J\x7f"
                       "EFAR\x07"},
                      "EC25[2JEFAR"},
        TIdentityCase{"CutAt64", {std::string(80, 'A')}, std::string(64, 'A')},
        TIdentityCase{"CutBeforeAUtf8Character",
                      {std::string(63, 'A') + "\xc3\xa9" + "B"},
                      std::string(63, 'A')},
        TIdentityCase{"PrefixWithoutValue", {"+CGMR:"}, std::nullopt},
        TIdentityCase{"EmptyQuotes", {"+CGMR: \"\""}, std::nullopt},
        TIdentityCase{"OnlyControlCharacters", {"\x01\x02"}, std::nullopt},
        TIdentityCase{"OnlyOk", {}, std::nullopt}),
    CaseName);

// What the scripted modem answers to AT+CGSN and AT+CGMR ("" is silence), and what the
// machine keeps of it.
struct TAskCase {
    const char* Name;
    std::string CgsnReply;
    std::string CgmrReply;
    std::string Imei;
    std::string Firmware;
};

void PrintTo(const TAskCase& row, std::ostream* os) {
    *os << row.Name;
}

class IdentityAsked : public MonitorTest, public ::testing::WithParamInterface<TAskCase> {};

TEST_P(IdentityAsked, OnceAfterTheModelAndThePollStartsWhateverTheAnswer) {
    modem->replies["AT+CGSN\r"] = GetParam().CgsnReply;
    modem->replies["AT+CGMR\r"] = GetParam().CgmrReply;
    monitor->EnterState(msInit);
    ASSERT_TRUE(RunUntil([&] { return monitor->CompletedCycles() >= 2; }, 10000));
    const std::vector<std::string> start(modem->commands.begin(), modem->commands.begin() + 6);
    EXPECT_EQ(start, (std::vector<std::string>{"ATE0+COPS=0\r", "AT+CGMI\r", "AT+CGMM\r",
                                               "AT+CGSN\r", "AT+CGMR\r", PollCommand}));
    EXPECT_EQ(modem->Count("AT+CGSN\r"), 1);
    EXPECT_EQ(modem->Count("AT+CGMR\r"), 1);
    EXPECT_EQ(monitor->Imei(), GetParam().Imei);
    EXPECT_EQ(monitor->Firmware(), GetParam().Firmware);
    EXPECT_EQ(monitor->Model(), "MC35i");
    EXPECT_FALSE(monitor->SilentPortHint());
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, IdentityAsked,
    ::testing::Values(
        TAskCase{"Answered", "\r\n490154203237518\r\n\r\nOK\r\n",
                 "\r\nREVISION 03.04\r\n\r\nOK\r\n", "490154203237518", "REVISION 03.04"},
        TAskCase{"RefusedWithError", "\r\nERROR\r\n", "\r\nERROR\r\n", "", ""},
        TAskCase{"RefusedWithCmeError", "\r\n+CME ERROR: 4\r\n", "\r\n+CME ERROR: 4\r\n", "", ""},
        TAskCase{"Silent", "", "", "", ""},
        TAskCase{"ImeiSilentRevisionAnswered", "", "\r\n+CGMR: LE20B04SIM7600M22\r\n\r\nOK\r\n", "",
                 "LE20B04SIM7600M22"},
        // Information lines before an error are no answer.
        TAskCase{"LinesThenError", "\r\n490154203237518\r\n\r\nERROR\r\n",
                 "\r\nEC25EFAR06A03M4G\r\n\r\n+CME ERROR: 3\r\n", "", ""},
        TAskCase{"GarbledImei",
                 "\r\n+CGSN: 4901542\x01"
                 "0323751\r\n\r\nOK\r\n",
                 "\r\n\r\n\r\nOK\r\n", "", ""}),
    [](const ::testing::TestParamInfo<TAskCase>& info) { return info.param.Name; });

TEST_F(MonitorTest, ANewPortForgetsTheOldModemsIdentity) {
    monitor->EnterState(msInit);
    ASSERT_TRUE(RunUntil([&] { return monitor->CompletedCycles() >= 1; }, 5000));
    ASSERT_EQ(monitor->Imei(), "490154203237518");
    modem->failOpen = true;
    view.portBox = "ttyUSB9";
    monitor->EnterState(msInit);
    Run(500);
    EXPECT_EQ(monitor->Imei(), "");
    EXPECT_EQ(monitor->Firmware(), "");
}

} // namespace
} // namespace celdara::testing
