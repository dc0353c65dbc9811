// ModemManager's values as its API reference lays them out (enums of ModemManager-enums.h,
// the dictionaries of Modem.Signal and Modem.GetCellInfo of ModemManager 1.20 and 1.22), read
// into the status record row by row: every enum value, every "not available" mark, every
// unit's range, and values of the wrong D-Bus type.
#include "modem/ModemManagerValues.h"

#include "modem/StatusDisplay.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace celdara {
namespace {

TMmValue U(std::uint64_t v) {
    return TMmValue{v};
}
TMmValue D(double v) {
    return TMmValue{v};
}
TMmValue S(const char* v) {
    return TMmValue{std::string(v)};
}

// MMModemAccessTechnology bits.
constexpr std::uint32_t kGsm = 1u << 1;
constexpr std::uint32_t kGprs = 1u << 3;
constexpr std::uint32_t kEdge = 1u << 4;
constexpr std::uint32_t kUmts = 1u << 5;
constexpr std::uint32_t kHspaPlus = 1u << 9;
constexpr std::uint32_t kLte = 1u << 14;
constexpr std::uint32_t kNr = 1u << 15;

struct TTechRow {
    const char* Name;
    std::uint32_t Bits;
    TAccessTech Expected;
};
void PrintTo(const TTechRow& row, std::ostream* os) {
    *os << row.Name;
}

class MmAccessTech : public testing::TestWithParam<TTechRow> {};

TEST_P(MmAccessTech, HighestTechnologyOfTheBitmask) {
    EXPECT_EQ(AccessTechOfMm(GetParam().Bits), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MmAccessTech,
    testing::Values(
        TTechRow{"Unknown0", 0, TAccessTech::Unknown},
        TTechRow{"Pots", 1u << 0, TAccessTech::Unknown}, TTechRow{"Gsm", kGsm, TAccessTech::Gsm},
        TTechRow{"GsmCompact", 1u << 2, TAccessTech::Gsm},
        TTechRow{"Gprs", kGprs, TAccessTech::Gsm}, TTechRow{"Edge", kEdge, TAccessTech::Gsm},
        TTechRow{"UmtsPlain", kUmts, TAccessTech::Umts},
        TTechRow{"Hsdpa", 1u << 6, TAccessTech::Umts},
        TTechRow{"Hsupa", 1u << 7, TAccessTech::Umts}, TTechRow{"Hspa", 1u << 8, TAccessTech::Umts},
        TTechRow{"HspaPlus", kHspaPlus, TAccessTech::Umts},
        TTechRow{"GprsWithUmtsIsUmts", kGprs | kUmts, TAccessTech::Umts},
        TTechRow{"Cdma1xRtt", 1u << 10, TAccessTech::Unknown},
        TTechRow{"EvdoB", 1u << 13, TAccessTech::Unknown},
        TTechRow{"LteAlone", kLte, TAccessTech::Lte},
        TTechRow{"LteWithUmts", kLte | kUmts, TAccessTech::Lte},
        TTechRow{"NrAloneIsSa", kNr, TAccessTech::NrSa},
        TTechRow{"NrWithLteIsNsa", kNr | kLte, TAccessTech::NrNsa},
        TTechRow{"AnyMaskIsNoTechnology", 0xFFFFFFFFu, TAccessTech::Unknown}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRegRow {
    const char* Name;
    std::uint32_t State;
    std::optional<int> Expected;
};
void PrintTo(const TRegRow& row, std::ostream* os) {
    *os << row.Name;
}

class MmRegistration : public testing::TestWithParam<TRegRow> {};

TEST_P(MmRegistration, StateIsThe27007Stat) {
    EXPECT_EQ(RegStateOfMm(GetParam().State), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MmRegistration,
    testing::Values(TRegRow{"Idle", 0, 0}, TRegRow{"Home", 1, 1}, TRegRow{"Searching", 2, 2},
                    TRegRow{"Denied", 3, 3}, TRegRow{"Unknown", 4, 4}, TRegRow{"Roaming", 5, 5},
                    TRegRow{"HomeSmsOnly", 6, 6}, TRegRow{"RoamingSmsOnly", 7, 7},
                    TRegRow{"EmergencyOnly", 8, 8}, TRegRow{"HomeCsfbNotPreferred", 9, 9},
                    TRegRow{"RoamingCsfbNotPreferred", 10, 10}, TRegRow{"AttachedRlos", 11, 11},
                    TRegRow{"BeyondTheEnum", 12, std::nullopt},
                    TRegRow{"AllBits", 0xFFFFFFFFu, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TBandRow {
    const char* Name;
    std::uint32_t Value;
    std::optional<TMmBand> Expected;
};
void PrintTo(const TBandRow& row, std::ostream* os) {
    *os << row.Name;
}

class MmBand : public testing::TestWithParam<TBandRow> {};

TEST_P(MmBand, EnumValueGivesTechnologyAndBandNumber) {
    EXPECT_EQ(BandOfMm(GetParam().Value), GetParam().Expected);
}

constexpr TMmBand Band(TAccessTech tech, int band) {
    return TMmBand{tech, band};
}

INSTANTIATE_TEST_SUITE_P(Rows, MmBand,
                         testing::Values(TBandRow{"Unknown", 0, std::nullopt},
                                         TBandRow{"Egsm", 1, Band(TAccessTech::Gsm, 900)},
                                         TBandRow{"Dcs", 2, Band(TAccessTech::Gsm, 1800)},
                                         TBandRow{"Pcs", 3, Band(TAccessTech::Gsm, 1900)},
                                         TBandRow{"G850", 4, Band(TAccessTech::Gsm, 850)},
                                         TBandRow{"Utran1", 5, Band(TAccessTech::Umts, 1)},
                                         TBandRow{"Utran3", 6, Band(TAccessTech::Umts, 3)},
                                         TBandRow{"Utran4", 7, Band(TAccessTech::Umts, 4)},
                                         TBandRow{"Utran6", 8, Band(TAccessTech::Umts, 6)},
                                         TBandRow{"Utran5", 9, Band(TAccessTech::Umts, 5)},
                                         TBandRow{"Utran8", 10, Band(TAccessTech::Umts, 8)},
                                         TBandRow{"Utran9", 11, Band(TAccessTech::Umts, 9)},
                                         TBandRow{"Utran2", 12, Band(TAccessTech::Umts, 2)},
                                         TBandRow{"Utran7", 13, Band(TAccessTech::Umts, 7)},
                                         TBandRow{"G450", 14, Band(TAccessTech::Gsm, 450)},
                                         TBandRow{"G810", 20, Band(TAccessTech::Gsm, 810)},
                                         TBandRow{"GapBeforeLte", 25, std::nullopt},
                                         TBandRow{"Eutran1", 31, Band(TAccessTech::Lte, 1)},
                                         TBandRow{"Eutran3", 33, Band(TAccessTech::Lte, 3)},
                                         TBandRow{"Eutran14", 44, Band(TAccessTech::Lte, 14)},
                                         TBandRow{"NoEutran15", 45, std::nullopt},
                                         TBandRow{"Eutran17", 47, Band(TAccessTech::Lte, 17)},
                                         TBandRow{"Eutran20", 50, Band(TAccessTech::Lte, 20)},
                                         TBandRow{"Eutran71", 101, Band(TAccessTech::Lte, 71)},
                                         TBandRow{"Eutran85", 115, Band(TAccessTech::Lte, 85)},
                                         TBandRow{"CdmaBc0", 128, std::nullopt},
                                         TBandRow{"CdmaBc19", 148, std::nullopt},
                                         TBandRow{"Utran10", 210, Band(TAccessTech::Umts, 10)},
                                         TBandRow{"Utran19", 219, Band(TAccessTech::Umts, 19)},
                                         TBandRow{"Utran32", 232, Band(TAccessTech::Umts, 32)},
                                         TBandRow{"Any", 256, std::nullopt},
                                         TBandRow{"Ngran1", 301, Band(TAccessTech::NrSa, 1)},
                                         TBandRow{"Ngran28", 328, Band(TAccessTech::NrSa, 28)},
                                         TBandRow{"Ngran78", 378, Band(TAccessTech::NrSa, 78)},
                                         TBandRow{"Ngran261", 561, Band(TAccessTech::NrSa, 261)},
                                         TBandRow{"FarBeyond", 100000, std::nullopt},
                                         TBandRow{"AllBits", 0xFFFFFFFFu, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One Signal dictionary on a technology, and what the serving cell then measures.
using TMeasured = std::map<std::string, double>;

struct TSignalRow {
    const char* Name;
    std::uint32_t Bits;
    TMmDict Signal;
    TMeasured Expected; // the serving cell's measurements that have a value
};
void PrintTo(const TSignalRow& row, std::ostream* os) {
    *os << row.Name;
}

TMmModemProperties WithSignal(std::uint32_t bits, const TMmDict& signal) {
    TMmModemProperties p;
    p.AccessTechnologies = bits;
    const TAccessTech tech = AccessTechOfMm(bits);
    (tech == TAccessTech::Gsm    ? p.SignalGsm
     : tech == TAccessTech::Umts ? p.SignalUmts
     : tech == TAccessTech::Lte  ? p.SignalLte
                                 : p.SignalNr5g) = signal;
    return p;
}

TMeasured MeasuredOf(const TRadioCell& c) {
    TMeasured m;
    const std::pair<const char*, std::optional<double>> fields[] = {
        {"Rssi", c.Rssi}, {"Rscp", c.Rscp}, {"EcIo", c.EcIo},
        {"Rsrp", c.Rsrp}, {"Rsrq", c.Rsrq}, {"Sinr", c.Sinr}};
    for (const auto& [name, value] : fields)
        if (value)
            m[name] = *value;
    return m;
}

class MmSignal : public testing::TestWithParam<TSignalRow> {};

TEST_P(MmSignal, ServingCellTakesTheMeasurementsOfItsUnitsRange) {
    TModemStatus s;
    FillModemStatusFromMm(WithSignal(GetParam().Bits, GetParam().Signal), s);
    EXPECT_EQ(MeasuredOf(s.Radio.Serving), GetParam().Expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr std::nullopt_t no = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Rows, MmSignal,
    testing::Values(
        TSignalRow{"LteAll",
                   kLte,
                   {{"rssi", D(-65)}, {"rsrp", D(-95.5)}, {"rsrq", D(-11)}, {"snr", D(13.2)}},
                   {{"Rssi", -65}, {"Rsrp", -95.5}, {"Rsrq", -11}, {"Sinr", 13.2}}},
        TSignalRow{"LteEmpty", kLte, {}, {}},
        TSignalRow{"LteNaN", kLte, {{"rsrp", D(kNaN)}, {"rsrq", D(-9)}}, {{"Rsrq", -9}}},
        TSignalRow{"LteInfinity", kLte, {{"rsrp", D(-kInf)}}, {}},
        TSignalRow{"LteNotAvailableMark", kLte, {{"rsrp", D(-kMaxDouble)}}, {}},
        TSignalRow{"LteRsrpEdge", kLte, {{"rsrp", D(-156)}}, {{"Rsrp", -156}}},
        TSignalRow{"LteRsrpBelow", kLte, {{"rsrp", D(-156.5)}}, {}},
        TSignalRow{"LteRsrpAbove", kLte, {{"rsrp", D(-30)}}, {}},
        TSignalRow{"LteRsrqAbove", kLte, {{"rsrq", D(20.5)}}, {}},
        TSignalRow{"LteRsrqBelow", kLte, {{"rsrq", D(-43.5)}}, {}},
        TSignalRow{"LteSnrBelow", kLte, {{"snr", D(-24)}}, {}},
        TSignalRow{"LteSnrAbove", kLte, {{"snr", D(41)}}, {}},
        TSignalRow{"LteRssiPositive", kLte, {{"rssi", D(1)}}, {}},
        TSignalRow{"LteRssiBelow", kLte, {{"rssi", D(-121)}}, {}},
        TSignalRow{"LteRsrpAsText", kLte, {{"rsrp", S("-95")}}, {}},
        TSignalRow{"LteRsrpAsBool", kLte, {{"rsrp", TMmValue{true}}}, {}},
        TSignalRow{
            "LteRsrpWhole", kLte, {{"rsrp", TMmValue{std::int64_t{-100}}}}, {{"Rsrp", -100}}},
        TSignalRow{"LteSinrIsNotAKeyOfLte", kLte, {{"sinr", D(10)}}, {}},
        TSignalRow{"Umts",
                   kHspaPlus,
                   {{"rssi", D(-70)}, {"rscp", D(-85)}, {"ecio", D(-7.5)}, {"error-rate", D(1)}},
                   {{"Rssi", -70}, {"Rscp", -85}, {"EcIo", -7.5}}},
        TSignalRow{"UmtsOutOfRange", kUmts, {{"rscp", D(-126)}, {"ecio", D(0.5)}}, {}},
        TSignalRow{"UmtsRscpEdge", kUmts, {{"rscp", D(-20)}}, {{"Rscp", -20}}},
        TSignalRow{"GsmRssi", kEdge, {{"rssi", D(-75)}}, {{"Rssi", -75}}},
        TSignalRow{"GsmOtherKeysIgnored", kGsm, {{"rscp", D(-80)}, {"rsrp", D(-90)}}, {}},
        TSignalRow{"NrSa",
                   kNr,
                   {{"rsrp", D(-88)}, {"rsrq", D(-10.5)}, {"snr", D(21)}},
                   {{"Rsrp", -88}, {"Rsrq", -10.5}, {"Sinr", 21}}},
        TSignalRow{"NrRssiIsNotAKeyOfNr5g", kNr, {{"rssi", D(-60)}}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// What the bar shows of a ModemManager modem: RSRP and RSCP as for a serial one, else the
// RSSI as a +CSQ step, else the SignalQuality percent while it is recent.
struct TLevelRow {
    const char* Name;
    std::uint32_t Bits;
    TMmDict Signal;
    std::optional<TMmSignalQuality> Quality;
    std::optional<int> Bar;
    int SignalRaw;
};
void PrintTo(const TLevelRow& row, std::ostream* os) {
    *os << row.Name;
}

class MmLevel : public testing::TestWithParam<TLevelRow> {};

TEST_P(MmLevel, BarLevelAndTheCsqNumberOfTheRecord) {
    const TLevelRow& row = GetParam();
    TMmModemProperties p = WithSignal(row.Bits, row.Signal);
    p.SignalQuality = row.Quality;
    TModemStatus s;
    FillModemStatusFromMm(p, s);
    EXPECT_EQ(MeasuredSignalLevelOf(s), row.Bar);
    EXPECT_EQ(s.LevelValid ? s.SignalRaw : 99, row.SignalRaw);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MmLevel,
    testing::Values(
        TLevelRow{"LteRsrp", kLte, {{"rsrp", D(-92)}}, TMmSignalQuality{80, true}, 50, 99},
        TLevelRow{"UmtsRscp", kUmts, {{"rscp", D(-72.5)}}, no, 50, 99},
        TLevelRow{"GsmRssiFloor", kGsm, {{"rssi", D(-113)}}, no, 0, 0},
        TLevelRow{"GsmRssiStep", kGsm, {{"rssi", D(-75)}}, no, 59, 19},
        TLevelRow{"GsmRssiTop", kGsm, {{"rssi", D(-51)}}, no, 96, 31},
        TLevelRow{"GsmRssiBeyondTopClamped", kGsm, {{"rssi", D(-30)}}, no, 96, 31},
        TLevelRow{"LteRssiWithoutRsrp", kLte, {{"rssi", D(-90)}}, no, 34, 11},
        TLevelRow{"QualityWhenNothingMeasured", kLte, {}, TMmSignalQuality{58, true}, 56, 18},
        TLevelRow{"QualityZero", kUmts, {}, TMmSignalQuality{0, true}, 0, 0},
        TLevelRow{"QualityFull", kGsm, {}, TMmSignalQuality{100, true}, 96, 31},
        TLevelRow{"QualityNotRecent", kLte, {}, TMmSignalQuality{58, false}, no, 99},
        TLevelRow{"QualityBeyond100", kLte, {}, TMmSignalQuality{101, true}, no, 99},
        TLevelRow{"NothingAtAll", kLte, {}, no, no, 99}),
    [](const auto& info) { return std::string(info.param.Name); });

// Cells of GetCellInfo.
TMmDict LteCell(bool serving, std::uint64_t earfcn, const char* pci) {
    return {{"cell-type", U(5)},
            {"serving", TMmValue{serving}},
            {"earfcn", U(earfcn)},
            {"physical-ci", S(pci)}};
}
TMmDict NrCell(bool serving, std::uint64_t nrarfcn, const char* pci) {
    return {{"cell-type", U(6)},
            {"serving", TMmValue{serving}},
            {"nrarfcn", U(nrarfcn)},
            {"physical-ci", S(pci)}};
}
TMmDict With(TMmDict d, const TMmDict& more) {
    for (const auto& [key, value] : more)
        d[key] = value;
    return d;
}

TRadioCell Cell(TAccessTech tech, std::optional<int> channel, std::optional<int> band,
                std::optional<int> pci) {
    TRadioCell c;
    c.Tech = tech;
    c.Channel = channel;
    c.Band = band;
    c.PhysicalId = pci;
    return c;
}

TCarrier Carrier(TCarrierRole role, TAccessTech tech, int band, int channel, int pci) {
    TCarrier c;
    c.Role = role;
    c.Tech = tech;
    c.Band = band;
    c.Channel = channel;
    c.PhysicalId = pci;
    return c;
}

struct TCellsRow {
    const char* Name;
    TMmModemProperties Props;
    TRadioStatus Expected;
};
void PrintTo(const TCellsRow& row, std::ostream* os) {
    *os << row.Name;
}

// An EN-DC modem of ModemManager 1.22: LTE PCELL on B3 with an SCELL on B20, the NR PSCELL
// on n78, an LTE and an NR neighbour; Signal gives the anchor's RSRP. "bandwidth", of no
// documented unit, is not read.
TCellsRow EnDcWithRoles() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte | kNr;
    p.SignalLte = {{"rsrp", D(-97)}, {"snr", D(12)}};
    p.Cells = {With(LteCell(true, 1300, "1A"), {{"serving-cell-type", U(1)},
                                                {"operator-id", S("26201")},
                                                {"tac", S("D2F1")},
                                                {"ci", S("1A2B3C4")},
                                                {"rsrp", D(-99)},
                                                {"rsrq", D(-12)},
                                                {"bandwidth", U(20000)}}),
               With(LteCell(true, 6300, "C8"),
                    {{"serving-cell-type", U(2)}, {"bandwidth", U(10000)}, {"rsrp", D(-104)}}),
               With(NrCell(true, 636666, "1F4"), {{"serving-cell-type", U(3)},
                                                  {"rsrp", D(-90)},
                                                  {"sinr", D(15.5)},
                                                  {"bandwidth", U(100000)}}),
               LteCell(false, 1300, "2B"), NrCell(false, 636666, "3E8")};
    TRadioStatus r;
    r.Tech = TAccessTech::NrNsa;
    r.Serving = Cell(TAccessTech::Lte, 1300, 3, 0x1A);
    r.Serving.AreaCode = 0xD2F1;
    r.Serving.CellId = 0x1A2B3C4;
    r.Serving.Mcc = 262;
    r.Serving.Mnc = 1;
    r.Serving.MncDigits = 2;
    r.Serving.Rsrp = -97; // Signal wins over the cell list
    r.Serving.Rsrq = -12;
    r.Serving.Sinr = 12;
    r.NrLeg = Cell(TAccessTech::NrNsa, 636666, 78, 500);
    r.NrLeg->Rsrp = -90;
    r.NrLeg->Sinr = 15.5;
    r.Neighbours = {Cell(TAccessTech::Lte, 1300, 3, 0x2B),
                    Cell(TAccessTech::NrNsa, 636666, 78, 1000)};
    r.Carriers = {Carrier(TCarrierRole::Primary, TAccessTech::Lte, 3, 1300, 0x1A),
                  Carrier(TCarrierRole::Secondary, TAccessTech::Lte, 20, 6300, 0xC8),
                  Carrier(TCarrierRole::Secondary, TAccessTech::NrNsa, 78, 636666, 500)};
    r.Carriers[0].Rsrp = -99;
    r.Carriers[0].Rsrq = -12;
    r.Carriers[1].Rsrp = -104;
    r.Carriers[2].Rsrp = -90;
    r.Carriers[2].Sinr = 15.5;
    return {"EnDcWithRoles", p, r};
}

// The same modem on ModemManager 1.20: no serving-cell-type, so no carriers are listed and
// the NR serving cell is the leg.
TCellsRow EnDcWithoutRoles() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte | kNr;
    p.Cells = {LteCell(true, 1300, "1A"), NrCell(true, 636666, "1F4")};
    TRadioStatus r;
    r.Tech = TAccessTech::NrNsa;
    r.Serving = Cell(TAccessTech::Lte, 1300, 3, 0x1A);
    r.NrLeg = Cell(TAccessTech::NrNsa, 636666, 78, 500);
    return {"EnDcWithoutRoles", p, r};
}

// 5G SA on n78 with an n28 SCELL, listed secondary first: the primary goes first.
TCellsRow StandAlone() {
    TMmModemProperties p;
    p.AccessTechnologies = kNr;
    p.SignalNr5g = {{"rsrp", D(-85)}, {"snr", D(20)}};
    p.Cells = {With(NrCell(true, 152690, "10"), {{"serving-cell-type", U(2)}}),
               With(NrCell(true, 643296, "20"),
                    {{"serving-cell-type", U(1)}, {"tac", S("1F00A0")}, {"ci", S("ABCDEF012")}})};
    TRadioStatus r;
    r.Tech = TAccessTech::NrSa;
    r.Serving = Cell(TAccessTech::NrSa, 643296, 78, 0x20);
    r.Serving.AreaCode = 0x1F00A0;
    r.Serving.CellId = 0xABCDEF012;
    r.Serving.Rsrp = -85;
    r.Serving.Sinr = 20;
    r.Carriers = {Carrier(TCarrierRole::Primary, TAccessTech::NrSa, 78, 643296, 0x20),
                  Carrier(TCarrierRole::Secondary, TAccessTech::NrSa, 28, 152690, 0x10)};
    return {"StandAlone", p, r};
}

// UMTS on band I with a band VIII neighbour; the PSC is a number, not hex text.
TCellsRow Umts() {
    TMmModemProperties p;
    p.AccessTechnologies = kHspaPlus;
    p.Cells = {
        {{"cell-type", U(3)},
         {"serving", TMmValue{true}},
         {"operator-id", S("262002")},
         {"lac", S("1F4")},
         {"ci", S("A1B2C3")},
         {"uarfcn", U(10737)},
         {"psc", U(123)},
         {"rscp", D(-85)},
         {"ecio", D(-7.5)},
         {"frequency-fdd-dl", U(2147400)}},
        {{"cell-type", U(3)}, {"serving", TMmValue{false}}, {"uarfcn", U(2950)}, {"psc", U(7)}}};
    TRadioStatus r;
    r.Tech = TAccessTech::Umts;
    r.Serving = Cell(TAccessTech::Umts, 10737, 1, 123);
    r.Serving.Mcc = 262;
    r.Serving.Mnc = 2;
    r.Serving.MncDigits = 3;
    r.Serving.AreaCode = 0x1F4;
    r.Serving.CellId = 0xA1B2C3;
    r.Serving.Rscp = -85;
    r.Serving.EcIo = -7.5;
    r.Neighbours = {Cell(TAccessTech::Umts, 2950, 8, 7)};
    return {"Umts", p, r};
}

// GSM: hex BSIC, RXLEV 0..63 as -111 + n dBm.
TCellsRow Gsm() {
    TMmModemProperties p;
    p.AccessTechnologies = kEdge;
    p.Cells = {{{"cell-type", U(2)},
                {"serving", TMmValue{true}},
                {"lac", S("7D1")},
                {"ci", S("FFFF")},
                {"arfcn", U(62)},
                {"base-station-id", S("3F")},
                {"rx-level", U(40)}},
               {{"cell-type", U(2)},
                {"serving", TMmValue{false}},
                {"arfcn", U(1024)},
                {"rx-level", U(64)}}};
    TRadioStatus r;
    r.Tech = TAccessTech::Gsm;
    r.Serving = Cell(TAccessTech::Gsm, 62, no, 63);
    r.Serving.AreaCode = 0x7D1;
    r.Serving.CellId = 0xFFFF;
    r.Serving.Rssi = -71;
    r.Neighbours = {Cell(TAccessTech::Gsm, no, no, no)};
    return {"Gsm", p, r};
}

// No cell list (GetCellInfo not supported): the serving cell has what Signal measures, and
// CurrentBands names the band when it holds one LTE band only.
TCellsRow NoCellsOneCurrentBand() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte;
    p.SignalLte = {{"rsrp", D(-101)}};
    p.CurrentBands = {1 /* EGSM */, 5 /* UTRAN_1 */, 50 /* EUTRAN_20 */};
    TRadioStatus r;
    r.Tech = TAccessTech::Lte;
    r.Serving = Cell(TAccessTech::Lte, no, 20, no);
    r.Serving.Rsrp = -101;
    return {"NoCellsOneCurrentBand", p, r};
}

TCellsRow NoCellsManyCurrentBands() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte;
    p.CurrentBands = {33, 50, 58};
    TRadioStatus r;
    r.Tech = TAccessTech::Lte;
    r.Serving = Cell(TAccessTech::Lte, no, no, no);
    return {"NoCellsManyCurrentBands", p, r};
}

// No AccessTechnologies: the serving cells tell the technology.
TCellsRow TechFromCells() {
    TMmModemProperties p;
    p.Cells = {LteCell(true, 6300, "5")};
    TRadioStatus r;
    r.Tech = TAccessTech::Lte;
    r.Serving = Cell(TAccessTech::Lte, 6300, 20, 5);
    return {"TechFromCells", p, r};
}

// Values of the wrong type, beyond their range, the reference's "not available" marks
// (G_MAXUINT, -G_MAXDOUBLE, INVALID) and unknown cell types: each leaves its value empty.
TCellsRow Garbage() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte;
    p.Cells = {
        {{"cell-type", S("5")}, {"serving", TMmValue{true}}, {"earfcn", U(1300)}},
        {{"cell-type", U(1)}, {"serving", TMmValue{true}}},  // CDMA
        {{"cell-type", U(4)}, {"serving", TMmValue{false}}}, // TD-SCDMA
        {{"cell-type", U(99)}},
        {{"serving", TMmValue{true}}, {"earfcn", U(1300)}},
        With(LteCell(true, 0xFFFFFFFFu, "200"), {{"serving-cell-type", U(0xFFFFFFFFu)},
                                                 {"rsrp", D(-kMaxDouble)},
                                                 {"rsrq", S("-10")},
                                                 {"ci", S("FFFFFFFFFFFFFFFF")},
                                                 {"tac", S("-1")},
                                                 {"operator-id", S("26A01")},
                                                 {"bandwidth", U(20)}}),
        {{"cell-type", U(5)},
         {"serving", TMmValue{std::int64_t{1}}}, // not a bool: a neighbour
         {"earfcn", D(1300)},
         {"physical-ci", U(26)},
         {"ci", S("ZZ")}},
    };
    TRadioStatus r;
    r.Tech = TAccessTech::Lte;
    r.Serving = Cell(TAccessTech::Lte, no, no, no);
    r.Neighbours = {Cell(TAccessTech::Lte, no, no, no)};
    return {"Garbage", p, r};
}

TCellsRow EmptyList() {
    TMmModemProperties p;
    p.AccessTechnologies = kLte;
    TRadioStatus r;
    r.Tech = TAccessTech::Lte;
    r.Serving.Tech = TAccessTech::Lte;
    return {"EmptyList", p, r};
}

class MmCells : public testing::TestWithParam<TCellsRow> {};

TEST_P(MmCells, RadioStatusOfTheCellList) {
    TModemStatus s;
    FillModemStatusFromMm(GetParam().Props, s);
    EXPECT_EQ(s.Radio, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MmCells,
                         testing::Values(EnDcWithRoles(), EnDcWithoutRoles(), StandAlone(), Umts(),
                                         Gsm(), NoCellsOneCurrentBand(), NoCellsManyCurrentBands(),
                                         TechFromCells(), Garbage(), EmptyList()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MmCellsLimit, NoMoreNeighboursThanTheRecordHolds) {
    TMmModemProperties p;
    p.AccessTechnologies = kLte;
    for (int i = 0; i < 40; ++i)
        p.Cells.push_back(LteCell(false, 1300, "1"));
    TModemStatus s;
    FillModemStatusFromMm(p, s);
    EXPECT_EQ(s.Radio.Neighbours.size(), kMaxRadioNeighbours);
}

struct TOperatorRow {
    const char* Name;
    std::optional<std::string> Code, OperatorName;
    bool CodeValid, NameValid;
};
void PrintTo(const TOperatorRow& row, std::ostream* os) {
    *os << row.Name;
}

class MmOperator : public testing::TestWithParam<TOperatorRow> {};

TEST_P(MmOperator, CodeOfFiveOrSixDigitsAndAnyNameThatIsNotEmpty) {
    const TOperatorRow& row = GetParam();
    TMmModemProperties p;
    p.OperatorCode = row.Code;
    p.OperatorName = row.OperatorName;
    TModemStatus s;
    FillModemStatusFromMm(p, s);
    EXPECT_EQ(s.OperatorCodeValid, row.CodeValid);
    EXPECT_EQ(s.OperatorNameValid, row.NameValid);
    if (row.CodeValid) {
        EXPECT_EQ(s.OperatorCode, *row.Code);
    }
    if (row.NameValid) {
        EXPECT_EQ(s.OperatorName, *row.OperatorName);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MmOperator,
                         testing::Values(TOperatorRow{"Home", "26201", "Telekom.de", true, true},
                                         TOperatorRow{"ThreeDigitMnc", "310260", "T-Mobile", true,
                                                      true},
                                         TOperatorRow{"NotRegisteredEmpty", "", "", false, false},
                                         TOperatorRow{"NotRead", no, no, false, false},
                                         TOperatorRow{"TooShort", "2620", "X", false, true},
                                         TOperatorRow{"Letters", "262O1", "X", false, true},
                                         TOperatorRow{"Spaced", "262 01", "X", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MmState, ModemNotEnabledLeavesTheRecordEmpty) {
    TCellsRow row = EnDcWithRoles();
    row.Props.RegistrationState = 1;
    row.Props.OperatorName = "Telekom.de";
    row.Props.State = 3; // DISABLED
    TModemStatus s;
    FillModemStatusFromMm(row.Props, s);
    EXPECT_FALSE(s.RegStateValid);
    EXPECT_FALSE(s.OperatorNameValid);
    EXPECT_EQ(s.Radio, TRadioStatus{});

    row.Props.State = 11; // CONNECTED
    FillModemStatusFromMm(row.Props, s);
    EXPECT_TRUE(s.RegStateValid);
    EXPECT_EQ(s.RegState, 1);
    EXPECT_EQ(s.Radio, row.Expected);
}

// The window's carrier line of the EN-DC modem, as for a serial one.
TEST(MmCarriers, SummaryOfTheEnDcModem) {
    TModemStatus s;
    FillModemStatusFromMm(EnDcWithRoles().Props, s);
    EXPECT_EQ(CarrierSummaryText(CarriersInUse(s.Radio)), "LTE-A B3+B20 · 5G NSA n78");
    EXPECT_EQ(AggregatedBandwidthMhz(CarriersInUse(s.Radio)), std::nullopt);
}

} // namespace
} // namespace celdara
