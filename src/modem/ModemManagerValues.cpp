// The values are read as the ModemManager API reference lays them out ("ModemManager API
// Reference", the D-Bus interfaces org.freedesktop.ModemManager1.Modem, .Modem.Modem3gpp and
// .Modem.Signal of ModemManager 1.20, Debian 12, and 1.22, which adds the carrier keys of
// GetCellInfo; the enums of ModemManager-enums.h). doc/modem-dialects.md lists them all.
#include "modem/ModemManagerValues.h"

#include "modem/DialectFields.h"

#include <algorithm>
#include <cmath>

namespace celdara {
namespace {

using dialect::SetIf;

// MMCellType (since 1.20): 0 UNKNOWN, 1 CDMA, 2 GSM, 3 UMTS, 4 TDSCDMA, 5 LTE, 6 5GNR.
constexpr std::uint32_t kCellGsm = 2;
constexpr std::uint32_t kCellUmts = 3;
constexpr std::uint32_t kCellLte = 5;
constexpr std::uint32_t kCellNr = 6;

// MMServingCellType (since 1.22): 0 UNKNOWN, 1 PCELL, 2 SCELL, 3 PSCELL (the primary cell of
// the secondary cell group: the NR leg of EN-DC), 4 SSCELL (a secondary cell of that group),
// 0xFFFFFFFF INVALID ("not available").
constexpr std::uint32_t kRolePcell = 1;
constexpr std::uint32_t kRolePscell = 3;
constexpr std::uint32_t kRoleSscell = 4;

// MMModemState (since 1.0): -1 FAILED, 0 UNKNOWN, 1 INITIALIZING, 2 LOCKED, 3 DISABLED,
// 4 DISABLING, 5 ENABLING, 6 ENABLED, 7 SEARCHING, 8 REGISTERED, 9 DISCONNECTING,
// 10 CONNECTING, 11 CONNECTED.
constexpr std::int32_t kStateEnabled = 6;

// The physical range of each unit: anything beyond it is no measurement.
struct TRange {
    double Lo;
    double Hi;
};
constexpr TRange kRsrp{-156.0, -31.0};
constexpr TRange kRsrq{-43.0, 20.0};
constexpr TRange kSinr{-23.0, 40.0};
constexpr TRange kRssi{-120.0, 0.0};
constexpr TRange kRscp{-125.0, -20.0};
constexpr TRange kEcIo{-25.0, 0.0};

const TMmValue* Find(const TMmDict& dict, const char* key) {
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// A double of the unit's range; a whole number is taken as the same number.
std::optional<double> Measure(const TMmDict& dict, const char* key, TRange range) {
    const TMmValue* value = Find(dict, key);
    std::optional<double> x;
    if (!value)
        return std::nullopt;
    if (const double* d = std::get_if<double>(value))
        x = *d;
    else if (const std::int64_t* i = std::get_if<std::int64_t>(value))
        x = static_cast<double>(*i);
    else if (const std::uint64_t* u = std::get_if<std::uint64_t>(value))
        x = static_cast<double>(*u);
    if (!x || !std::isfinite(*x) || *x < range.Lo || *x > range.Hi)
        return std::nullopt;
    return x;
}

// A "u" value: either integer alternative within 0..0xFFFFFFFF.
std::optional<std::uint32_t> Unsigned(const TMmValue* value) {
    if (!value)
        return std::nullopt;
    if (const std::uint64_t* u = std::get_if<std::uint64_t>(value))
        return *u <= 0xFFFFFFFFu ? std::optional<std::uint32_t>(*u) : std::nullopt;
    if (const std::int64_t* i = std::get_if<std::int64_t>(value))
        return *i >= 0 && *i <= 0xFFFFFFFF ? std::optional<std::uint32_t>(*i) : std::nullopt;
    return std::nullopt;
}

// An unsigned number within lo..hi; the reference's "not available", G_MAXUINT, is beyond.
std::optional<int> UnsignedIn(const TMmDict& dict, const char* key, int lo, int hi) {
    const std::optional<std::uint32_t> u = Unsigned(Find(dict, key));
    if (!u || *u < static_cast<std::uint32_t>(lo) || *u > static_cast<std::uint32_t>(hi))
        return std::nullopt;
    return static_cast<int>(*u);
}

const std::string* Text(const TMmDict& dict, const char* key) {
    const TMmValue* value = Find(dict, key);
    return value ? std::get_if<std::string>(value) : nullptr;
}

// Upper-case hexadecimal without leading zeros, as 27.007 writes LAC, TAC and CI.
std::optional<std::int64_t> HexIn(const TMmDict& dict, const char* key, std::int64_t max) {
    const std::string* text = Text(dict, key);
    const std::optional<std::int64_t> v = text ? dialect::HexOf(*text) : std::nullopt;
    return v && *v <= max ? v : std::nullopt;
}

bool IsTrue(const TMmDict& dict, const char* key) {
    const TMmValue* value = Find(dict, key);
    const bool* b = value ? std::get_if<bool>(value) : nullptr;
    return b && *b;
}

} // namespace

TAccessTech AccessTechOfMm(std::uint32_t bits) {
    // MMModemAccessTechnology (since 1.0): 1<<0 POTS, 1<<1 GSM, 1<<2 GSM_COMPACT, 1<<3 GPRS,
    // 1<<4 EDGE, 1<<5 UMTS, 1<<6 HSDPA, 1<<7 HSUPA, 1<<8 HSPA, 1<<9 HSPA_PLUS, 1<<10 1XRTT,
    // 1<<11 EVDO0, 1<<12 EVDOA, 1<<13 EVDOB, 1<<14 LTE, 1<<15 5GNR (since 1.14);
    // 0xFFFFFFFF ANY is a mask, never a technology in use.
    constexpr std::uint32_t kLte = 1u << 14;
    constexpr std::uint32_t kNr = 1u << 15;
    constexpr std::uint32_t kUmtsFamily = 0x1Fu << 5;
    constexpr std::uint32_t kGsmFamily = 0xFu << 1;
    if (bits == 0xFFFFFFFFu)
        return TAccessTech::Unknown;
    if (bits & kNr)
        return bits & kLte ? TAccessTech::NrNsa : TAccessTech::NrSa;
    if (bits & kLte)
        return TAccessTech::Lte;
    if (bits & kUmtsFamily)
        return TAccessTech::Umts;
    if (bits & kGsmFamily)
        return TAccessTech::Gsm;
    return TAccessTech::Unknown;
}

std::optional<int> RegStateOfMm(std::uint32_t state) {
    // MMModem3gppRegistrationState (since 1.0, "GSM registration code as defined in 3GPP TS
    // 27.007"): 0 IDLE, 1 HOME, 2 SEARCHING, 3 DENIED, 4 UNKNOWN, 5 ROAMING, 6 HOME_SMS_ONLY,
    // 7 ROAMING_SMS_ONLY, 8 EMERGENCY_ONLY, 9 HOME_CSFB_NOT_PREFERRED,
    // 10 ROAMING_CSFB_NOT_PREFERRED, 11 ATTACHED_RLOS: the <stat> numbers of +CREG one by one.
    if (state > 11)
        return std::nullopt;
    return static_cast<int>(state);
}

std::optional<TMmBand> BandOfMm(std::uint32_t band) {
    // MMModemBand (ModemManager-enums.h). GSM: 1 EGSM (900), 2 DCS (1800), 3 PCS (1900),
    // 4 G850, 14 G450, 15 G480, 16 G750, 17 G380, 18 G410, 19 G710, 20 G810. UMTS, out of
    // order: 5 UTRAN_1, 6 UTRAN_3, 7 UTRAN_4, 8 UTRAN_6, 9 UTRAN_5, 10 UTRAN_8, 11 UTRAN_9,
    // 12 UTRAN_2, 13 UTRAN_7, then 200 + n for UTRAN_10..UTRAN_32 (210..232). LTE: 30 + n
    // (31 EUTRAN_1 .. 101 EUTRAN_71, 115 EUTRAN_85; 15 and 16 are not bands, 88 is the
    // last). 128..148 CDMA band classes, 256 ANY. NR: 300 + n (301 NGRAN_1 .. 561
    // NGRAN_261, since 1.20; n263 the last band of FR2).
    static constexpr int kGsm[] = {0, 900, 1800, 1900, 850};
    static constexpr int kGsmLater[] = {450, 480, 750, 380, 410, 710, 810};
    static constexpr int kUtran[] = {1, 3, 4, 6, 5, 8, 9, 2, 7};
    const int b = static_cast<int>(std::min<std::uint32_t>(band, 100000));
    if (b >= 1 && b <= 4)
        return TMmBand{TAccessTech::Gsm, kGsm[b]};
    if (b >= 14 && b <= 20)
        return TMmBand{TAccessTech::Gsm, kGsmLater[b - 14]};
    if (b >= 5 && b <= 13)
        return TMmBand{TAccessTech::Umts, kUtran[b - 5]};
    if (b >= 210 && b <= 232)
        return TMmBand{TAccessTech::Umts, b - 200};
    if (b >= 31 && b <= 118 && b != 45 && b != 46)
        return TMmBand{TAccessTech::Lte, b - 30};
    if (b >= 301 && b <= 563)
        return TMmBand{TAccessTech::NrSa, b - 300};
    return std::nullopt;
}

namespace {

// One dictionary of GetCellInfo, read.
struct TMmCell {
    TRadioCell Cell;
    bool Serving = false;
    std::optional<std::uint32_t> Role; // MMServingCellType, when the modem tells it
};

// "operator-id" (MCCMNC), the area code and "ci", all cell types but CDMA alike.
void ReadIdentity(const TMmDict& d, TRadioCell& cell, const char* areaKey, int maxArea,
                  std::int64_t maxCi) {
    if (const std::string* plmn = Text(d, "operator-id"))
        dialect::SplitPlmn(*plmn, cell);
    if (const std::optional<std::int64_t> area = HexIn(d, areaKey, maxArea))
        cell.AreaCode = static_cast<int>(*area);
    cell.CellId = HexIn(d, "ci", maxCi);
}

// GSM: "lac", "ci" (16 bit), "arfcn", "base-station-id" (BSIC, hex), "rx-level" (RXLEV
// 0..63: -111 + n dBm), "timing-advance" (not shown).
void ReadGsmCell(const TMmDict& d, TRadioCell& cell) {
    ReadIdentity(d, cell, "lac", 0xFFFF, 0xFFFF);
    cell.Channel = UnsignedIn(d, "arfcn", 0, 1023);
    if (const std::optional<std::int64_t> bsic = HexIn(d, "base-station-id", 63))
        cell.PhysicalId = static_cast<int>(*bsic);
    cell.Rssi = dialect::Stepped(UnsignedIn(d, "rx-level", 0, 63), 63, -111.0, 1.0);
}

// UMTS: "lac", "ci" (28 bit), "uarfcn", "psc" (0..511), "rscp" (dBm), "ecio" (dB); the
// frequencies and "path-loss" are not shown.
void ReadUmtsCell(const TMmDict& d, TRadioCell& cell) {
    ReadIdentity(d, cell, "lac", 0xFFFF, 0xFFFFFFF);
    cell.Channel = UnsignedIn(d, "uarfcn", 0, 16383);
    cell.PhysicalId = UnsignedIn(d, "psc", 0, 511);
    cell.Rscp = Measure(d, "rscp", kRscp);
    cell.EcIo = Measure(d, "ecio", kEcIo);
}

// LTE: "tac" (24 bit), "ci" (28 bit ECI), "physical-ci" (hex, 0..503), "earfcn", "rsrp"
// (dBm), "rsrq" (dB). NR adds "sinr" (dB): "nrarfcn", "physical-ci" 0..1007, 36-bit NCI.
// "bandwidth" (since 1.22) is not read: the reference gives no unit, nor any public text we
// found, and a guessed unit would show a wrong number.
void ReadLteOrNrCell(const TMmDict& d, TRadioCell& cell, bool nr) {
    ReadIdentity(d, cell, "tac", 0xFFFFFF, nr ? 0xFFFFFFFFFLL : 0xFFFFFFFLL);
    cell.Channel = nr ? UnsignedIn(d, "nrarfcn", 0, 3279165) : UnsignedIn(d, "earfcn", 0, 262143);
    if (const std::optional<std::int64_t> pci = HexIn(d, "physical-ci", nr ? 1007 : 503))
        cell.PhysicalId = static_cast<int>(*pci);
    cell.Rsrp = Measure(d, "rsrp", kRsrp);
    cell.Rsrq = Measure(d, "rsrq", kRsrq);
    if (nr)
        cell.Sinr = Measure(d, "sinr", kSinr);
}

std::optional<TMmCell> ReadCell(const TMmDict& d) {
    TMmCell read;
    TRadioCell& cell = read.Cell;
    const std::optional<std::uint32_t> type = Unsigned(Find(d, "cell-type"));
    if (type == kCellGsm) {
        cell.Tech = TAccessTech::Gsm;
        ReadGsmCell(d, cell);
    } else if (type == kCellUmts) {
        cell.Tech = TAccessTech::Umts;
        ReadUmtsCell(d, cell);
    } else if (type == kCellLte || type == kCellNr) {
        cell.Tech = type == kCellNr ? TAccessTech::NrSa : TAccessTech::Lte;
        ReadLteOrNrCell(d, cell, type == kCellNr);
    } else {
        return std::nullopt; // CDMA, TD-SCDMA, unknown or no type: nothing the record holds
    }
    if (cell.Channel)
        cell.Band = BandOfRadioChannel(cell.Tech, *cell.Channel);
    read.Serving = IsTrue(d, "serving");
    read.Role = UnsignedIn(d, "serving-cell-type", 0, kRoleSscell);
    return read;
}

std::vector<TMmCell> ReadCells(const std::vector<TMmDict>& dicts) {
    std::vector<TMmCell> cells;
    for (const TMmDict& d : dicts)
        if (std::optional<TMmCell> cell = ReadCell(d))
            cells.push_back(std::move(*cell));
    return cells;
}

bool IsNr(TAccessTech tech) {
    return tech == TAccessTech::NrSa || tech == TAccessTech::NrNsa;
}

// The technology of the serving cells where the bitmask tells none.
TAccessTech TechOfCells(const std::vector<TMmCell>& cells) {
    auto serves = [&cells](auto match) {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const TMmCell& c) { return c.Serving && match(c.Cell.Tech); });
    };
    const bool nr = serves(IsNr);
    const bool lte = serves([](TAccessTech t) { return t == TAccessTech::Lte; });
    if (nr)
        return lte ? TAccessTech::NrNsa : TAccessTech::NrSa;
    if (lte)
        return TAccessTech::Lte;
    for (TAccessTech t : {TAccessTech::Umts, TAccessTech::Gsm})
        if (serves([t](TAccessTech c) { return c == t; }))
            return t;
    return TAccessTech::Unknown;
}

TAccessTech TechOf(const TMmModemProperties& p, const std::vector<TMmCell>& cells) {
    const TAccessTech tech =
        p.AccessTechnologies ? AccessTechOfMm(*p.AccessTechnologies) : TAccessTech::Unknown;
    return tech != TAccessTech::Unknown ? tech : TechOfCells(cells);
}

// The serving cell of `family` (LTE, NR, UMTS, GSM) in the role wanted: the primary (PCELL,
// or a serving cell of no role), else the NR leg (PSCELL, or an NR serving cell of no role).
const TMmCell* ServingCellOf(const std::vector<TMmCell>& cells, TAccessTech family,
                             std::uint32_t role) {
    const TMmCell* fallback = nullptr;
    for (const TMmCell& c : cells) {
        if (!c.Serving || (IsNr(c.Cell.Tech) != IsNr(family)) ||
            (!IsNr(family) && c.Cell.Tech != family))
            continue;
        if (c.Role == role)
            return &c;
        if (!fallback && (!c.Role || *c.Role == 0))
            fallback = &c;
    }
    return fallback;
}

// The Signal interface's dictionary of the technology: "rssi", "rscp", "ecio", "rsrp",
// "rsrq", "snr" in dBm or dB. It measures the serving cell, so it wins over GetCellInfo.
void ApplySignal(const TMmModemProperties& p, TAccessTech family, TRadioCell& cell) {
    switch (family) {
    case TAccessTech::Gsm:
        SetIf(cell.Rssi, Measure(p.SignalGsm, "rssi", kRssi));
        break;
    case TAccessTech::Umts:
        SetIf(cell.Rssi, Measure(p.SignalUmts, "rssi", kRssi));
        SetIf(cell.Rscp, Measure(p.SignalUmts, "rscp", kRscp));
        SetIf(cell.EcIo, Measure(p.SignalUmts, "ecio", kEcIo));
        break;
    case TAccessTech::Lte:
        SetIf(cell.Rssi, Measure(p.SignalLte, "rssi", kRssi));
        SetIf(cell.Rsrp, Measure(p.SignalLte, "rsrp", kRsrp));
        SetIf(cell.Rsrq, Measure(p.SignalLte, "rsrq", kRsrq));
        SetIf(cell.Sinr, Measure(p.SignalLte, "snr", kSinr));
        break;
    default:
        SetIf(cell.Rsrp, Measure(p.SignalNr5g, "rsrp", kRsrp));
        SetIf(cell.Rsrq, Measure(p.SignalNr5g, "rsrq", kRsrq));
        SetIf(cell.Sinr, Measure(p.SignalNr5g, "snr", kSinr));
        break;
    }
}

// CurrentBands is the set the modem may use, not the one it is on: it names the cell's band
// only when it holds a single band of that technology.
std::optional<int> OnlyCurrentBand(const TMmModemProperties& p, TAccessTech family) {
    std::optional<int> only;
    for (std::uint32_t value : p.CurrentBands) {
        const std::optional<TMmBand> band = BandOfMm(value);
        if (!band || IsNr(band->Tech) != IsNr(family) || (!IsNr(family) && band->Tech != family))
            continue;
        if (only && *only != band->Band)
            return std::nullopt;
        only = band->Band;
    }
    return only;
}

// The cell of `family` in `role` with the Signal interface's measurements, in `tech`.
TRadioCell ServingOf(const TMmModemProperties& p, const std::vector<TMmCell>& cells,
                     TAccessTech family, std::uint32_t role, TAccessTech tech) {
    const TMmCell* found = ServingCellOf(cells, family, role);
    TRadioCell cell = found ? found->Cell : TRadioCell{};
    cell.Tech = tech;
    ApplySignal(p, family, cell);
    if (!cell.Band)
        cell.Band = OnlyCurrentBand(p, family);
    return cell;
}

void ReadServing(const TMmModemProperties& p, const std::vector<TMmCell>& cells,
                 TRadioStatus& radio) {
    if (radio.Tech == TAccessTech::Unknown)
        return;
    const TAccessTech anchor = radio.Tech == TAccessTech::NrNsa ? TAccessTech::Lte : radio.Tech;
    radio.Serving = ServingOf(p, cells, anchor, kRolePcell, anchor);
    if (radio.Tech != TAccessTech::NrNsa)
        return;
    TRadioCell leg = ServingOf(p, cells, TAccessTech::NrNsa, kRolePscell, TAccessTech::NrNsa);
    TRadioCell empty;
    empty.Tech = TAccessTech::NrNsa;
    if (leg != empty)
        radio.NrLeg = leg;
}

void ReadNeighbours(const std::vector<TMmCell>& cells, TRadioStatus& radio) {
    for (const TMmCell& c : cells) {
        if (c.Serving)
            continue;
        TRadioCell cell = c.Cell;
        if (IsNr(cell.Tech) && radio.Tech == TAccessTech::NrNsa)
            cell.Tech = TAccessTech::NrNsa;
        if (!AddNeighbour(radio, cell))
            return;
    }
}

// A serving cell of a known role is a carrier: PCELL the primary, SCELL a secondary one of
// the same technology, PSCELL and SSCELL the NR carriers of EN-DC.
std::optional<TCarrier> CarrierOf(const TMmCell& c, TAccessTech radioTech) {
    if (!c.Serving || !c.Role || *c.Role == 0 || c.Cell.Tech == TAccessTech::Gsm)
        return std::nullopt;
    TCarrier carrier;
    carrier.Role = *c.Role == kRolePcell ? TCarrierRole::Primary : TCarrierRole::Secondary;
    carrier.Tech = c.Cell.Tech;
    if (IsNr(c.Cell.Tech))
        carrier.Tech = *c.Role >= kRolePscell || radioTech == TAccessTech::NrNsa
                           ? TAccessTech::NrNsa
                           : TAccessTech::NrSa;
    carrier.Band = c.Cell.Band;
    carrier.Channel = c.Cell.Channel;
    carrier.PhysicalId = c.Cell.PhysicalId;
    carrier.Rsrp = c.Cell.Rsrp;
    carrier.Rsrq = c.Cell.Rsrq;
    carrier.Sinr = c.Cell.Sinr;
    return carrier;
}

void ReadCarriers(const std::vector<TMmCell>& cells, TRadioStatus& radio) {
    std::vector<TCarrier> carriers;
    for (const TMmCell& c : cells)
        if (std::optional<TCarrier> carrier = CarrierOf(c, radio.Tech))
            carriers.push_back(*carrier);
    std::stable_partition(carriers.begin(), carriers.end(),
                          [](const TCarrier& c) { return c.Role == TCarrierRole::Primary; });
    for (const TCarrier& carrier : carriers)
        if (!AddCarrier(radio, carrier))
            return;
}

void ReadOperator(const TMmModemProperties& p, TModemStatus& status) {
    if (p.OperatorName && !p.OperatorName->empty()) {
        status.OperatorName = *p.OperatorName;
        status.OperatorNameValid = true;
    }
    const std::string& code = p.OperatorCode.value_or("");
    if ((code.size() == 5 || code.size() == 6) &&
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        status.OperatorCode = code;
        status.OperatorCodeValid = true;
    }
}

// The 27.007 +CSQ step (0 -113 dBm or less, 1..30 in 2 dB steps, 31 -51 dBm or more) of a
// level, with the bar's level of it as +CSQ gives it.
void SetCsqLevel(int rssi, TModemStatus& status) {
    status.SignalRaw = std::clamp(rssi, 0, 31);
    status.Level = status.SignalRaw * 100 / 32;
    status.LevelValid = true;
}

// The bar measures RSRP on LTE and NR and RSCP on UMTS (StatusDisplay), which the serving
// cell carries; without them the serving cell's RSSI in dBm gives the +CSQ step, and without
// that the SignalQuality percent does, when recent: ModemManager computes it as +CSQ rssi *
// 100 / 31 on AT modems (undone exactly here), from RSSI over -113..-51 dBm or from RSRP on
// QMI ones; it is the bar's level, not an RSSI reading, there.
void ReadLevel(const TMmModemProperties& p, TModemStatus& status) {
    const TRadioCell& serving = status.Radio.Serving;
    const bool nrLegRsrp = status.Radio.NrLeg && status.Radio.NrLeg->Rsrp;
    if (serving.Rsrp || serving.Rscp || nrLegRsrp)
        return;
    if (serving.Rssi) {
        SetCsqLevel(static_cast<int>(std::floor((*serving.Rssi + 113.0) / 2.0)), status);
        return;
    }
    if (p.SignalQuality && p.SignalQuality->Recent && p.SignalQuality->Percent <= 100)
        SetCsqLevel(static_cast<int>(std::lround(p.SignalQuality->Percent * 31.0 / 100.0)), status);
}

} // namespace

void FillModemStatusFromMm(const TMmModemProperties& props, TModemStatus& status) {
    ClearModemStatus(status);
    // A modem that is not enabled has no radio: what ModemManager still holds is from before.
    if (props.State && *props.State < kStateEnabled)
        return;
    ReadOperator(props, status);
    if (props.RegistrationState)
        if (const std::optional<int> state = RegStateOfMm(*props.RegistrationState)) {
            status.RegState = *state;
            status.RegStateValid = true;
        }
    const std::vector<TMmCell> cells = ReadCells(props.Cells);
    status.Radio.Tech = TechOf(props, cells);
    ReadServing(props, cells, status.Radio);
    ReadNeighbours(cells, status.Radio);
    ReadCarriers(cells, status.Radio);
    ReadLevel(props, status);
}

} // namespace celdara
