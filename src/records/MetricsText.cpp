#include "records/MetricsText.h"

#include "modem/Registration.h"
#include "modem/StatusDisplay.h"
#include "records/RecordFormat.h"

#include <charconv>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace celdara {

namespace {

using TLabels = std::vector<std::pair<const char*, std::string>>;

// One metric family as the text format 0.0.4 writes it: its HELP and TYPE lines once, then
// its samples. The label sets written so far keep a second sample of the same series out.
struct TFamily {
    const char* Name;
    const char* Type;
    const char* Help;
    std::vector<std::string> Samples{};
    std::set<std::string> LabelSets{};
};

// A label value may hold any UTF-8; backslash, double quote and line feed are escaped.
std::string LabelValue(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The shortest digits that read back as the same double, in the "C" locale whatever the
// process's; nothing for a value that is not finite, which no modem measures.
std::optional<std::string> SampleValue(std::optional<double> value) {
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *value);
    if (error != std::errc())
        return std::nullopt;
    return std::string(digits, end);
}

void Add(TFamily& family, const TLabels& labels, const std::optional<std::string>& value) {
    if (!value)
        return;
    std::string set;
    for (const auto& [name, content] : labels)
        set += (set.empty() ? "" : ",") + std::string(name) + "=\"" + LabelValue(content) + '"';
    if (!family.LabelSets.insert(set).second)
        return;
    family.Samples.push_back(std::string(family.Name) + '{' + set + "} " + *value);
}

void Add(TFamily& family, const TLabels& labels, std::optional<double> value) {
    Add(family, labels, SampleValue(value));
}

std::string FamilyText(const TFamily& family) {
    if (family.Samples.empty())
        return {};
    std::string text = std::string("# HELP ") + family.Name + ' ' + family.Help + '\n';
    text += std::string("# TYPE ") + family.Name + ' ' + family.Type + '\n';
    for (const std::string& sample : family.Samples)
        text += sample + '\n';
    return text;
}

// ---- the radio -------------------------------------------------------------------------

// One series of the radio families: a carrier or a neighbour cell and what was measured on
// it. A carrier has no RSCP and Ec/Io; a UMTS primary carrier takes them from the serving
// cell it is.
struct TRadioSeries {
    const char* Role;
    TAccessTech Tech = TAccessTech::Unknown;
    std::optional<int> Band{};
    std::optional<int> Channel{};
    std::optional<int> PhysicalId{};
    std::optional<double> Rssi{}, Rscp{}, EcIo{}, Rsrp{}, Rsrq{}, Sinr{}, BandwidthMhz{};
};

// Bands as people name them: GSM by its frequency, NR with a small n, the others with a B.
std::string BandLabel(TAccessTech tech, const std::optional<int>& band) {
    if (!band)
        return {};
    const std::string number = std::to_string(*band);
    if (tech == TAccessTech::Gsm)
        return number;
    const bool nr = tech == TAccessTech::NrSa || tech == TAccessTech::NrNsa;
    return (nr ? "n" : "B") + number;
}

std::string NumberLabel(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

std::string TechLabel(TAccessTech tech) {
    return tech == TAccessTech::Unknown ? std::string() : AccessTechName(tech);
}

TRadioSeries SeriesOfCarrier(const TCarrier& carrier) {
    TRadioSeries s{carrier.Role == TCarrierRole::Primary ? "PCC" : "SCC"};
    s.Tech = carrier.Tech;
    s.Band = carrier.Band, s.Channel = carrier.Channel, s.PhysicalId = carrier.PhysicalId;
    s.Rssi = carrier.Rssi, s.Rsrp = carrier.Rsrp, s.Rsrq = carrier.Rsrq, s.Sinr = carrier.Sinr;
    s.BandwidthMhz = carrier.BandwidthMhz;
    return s;
}

TRadioSeries SeriesOfCell(const char* role, const TRadioCell& cell, TAccessTech listed) {
    TRadioSeries s{role};
    s.Tech = cell.Tech != TAccessTech::Unknown ? cell.Tech : listed;
    s.Channel = cell.Channel, s.PhysicalId = cell.PhysicalId;
    // Neighbour lists give the channel but seldom the band.
    s.Band = cell.Band;
    if (!s.Band && s.Channel)
        s.Band = BandOfRadioChannel(s.Tech, *s.Channel);
    s.Rssi = cell.Rssi, s.Rscp = cell.Rscp, s.EcIo = cell.EcIo;
    s.Rsrp = cell.Rsrp, s.Rsrq = cell.Rsrq, s.Sinr = cell.Sinr;
    return s;
}

// A GSM cell of ^MONI / ^MONP: its channel and its receive level in dBm.
TRadioSeries SeriesOfGsmCell(const char* role, const TCellInfo& cell) {
    TRadioSeries s{role, TAccessTech::Gsm};
    s.Channel = cell.Channel;
    const std::string band = BandOfChannel(cell.Channel);
    if (band != "?")
        s.Band = std::stoi(band);
    s.Rssi = cell.Dbm;
    return s;
}

// The technology the neighbours are listed under: the anchor and the neighbours of 5G NSA
// are LTE cells, as the window's grid takes them.
TAccessTech ListedTech(const TRadioStatus& radio) {
    const TAccessTech tech = radio.Tech != TAccessTech::Unknown ? radio.Tech : radio.Serving.Tech;
    return tech == TAccessTech::NrNsa ? TAccessTech::Lte : tech;
}

// The carriers in use, then the neighbours. A GSM modem has no carriers to tell: its
// serving cell stands for the primary, from the radio status or else from ^MONI.
std::vector<TRadioSeries> RadioSeries(const TModemStatus& status) {
    const TRadioStatus& radio = status.Radio;
    std::vector<TRadioSeries> series;
    for (const TCarrier& carrier : CarriersInUse(radio)) {
        series.push_back(SeriesOfCarrier(carrier));
        const bool servingCell = radio.Carriers.empty() && carrier.Role == TCarrierRole::Primary;
        if (servingCell && carrier.Tech == TAccessTech::Umts)
            series.back().Rscp = radio.Serving.Rscp, series.back().EcIo = radio.Serving.EcIo;
    }
    const bool gsm = ListedTech(radio) == TAccessTech::Gsm;
    if (series.empty() && gsm && radio.Serving != TRadioCell{})
        series.push_back(SeriesOfCell("PCC", radio.Serving, TAccessTech::Gsm));
    else if (series.empty() && status.Cells[kServingCellRow].Valid)
        series.push_back(SeriesOfGsmCell("PCC", status.Cells[kServingCellRow]));
    for (const TRadioCell& cell : radio.Neighbours)
        series.push_back(SeriesOfCell("neighbour", cell, ListedTech(radio)));
    if (radio.Neighbours.empty())
        for (int row = 1; row < kCellRowCount; ++row)
            if (status.Cells[row].Valid)
                series.push_back(SeriesOfGsmCell("neighbour", status.Cells[row]));
    return series;
}

// ---- the families ----------------------------------------------------------------------

struct TFamilies {
    TFamily Up{"celdara_up", "gauge", "1 while the port is open and the modem answers."};
    TFamily ModemInfo{"celdara_modem_info", "gauge",
                      "The modem: manufacturer, model, IMEI and firmware revision."};
    TFamily OperatorInfo{"celdara_operator_info", "gauge",
                         "The network the modem is on: name, code and access technology."};
    TFamily Registered{"celdara_registered", "gauge",
                       "1 registered (home or roaming), 0 not, per domain (cs, eps, 5gs)."};
    TFamily Signal{"celdara_signal_percent", "gauge", "The signal level of the bar, 0 to 100."};
    TFamily Rssi{"celdara_rssi_dbm", "gauge", "Received signal strength indicator (dBm)."};
    TFamily Rscp{"celdara_rscp_dbm", "gauge", "UMTS received signal code power (dBm)."};
    TFamily EcIo{"celdara_ecio_db", "gauge", "UMTS energy per chip to interference (dB)."};
    TFamily Rsrp{"celdara_rsrp_dbm", "gauge", "Reference signal received power (dBm)."};
    TFamily Rsrq{"celdara_rsrq_db", "gauge", "Reference signal received quality (dB)."};
    TFamily Sinr{"celdara_sinr_db", "gauge", "Signal to interference and noise ratio (dB)."};
    TFamily Bandwidth{"celdara_bandwidth_mhz", "gauge", "Downlink bandwidth of a carrier (MHz)."};
    TFamily Cycles{"celdara_cycles_total", "counter", "Poll cycles completed."};
    TFamily Timeouts{"celdara_cycle_timeouts_total", "counter",
                     "Poll cycles the modem left unanswered."};
    TFamily LastCycle{"celdara_last_cycle_timestamp_seconds", "gauge",
                      "When the last poll cycle ended (Unix time)."};
};

void AddRadio(TFamilies& f, const std::string& port, const TModemStatus& status) {
    for (const TRadioSeries& s : RadioSeries(status)) {
        const std::string tech = TechLabel(s.Tech);
        const std::string band = BandLabel(s.Tech, s.Band);
        const TLabels cell = {{"port", port},
                              {"role", s.Role},
                              {"tech", tech},
                              {"band", band},
                              {"channel", NumberLabel(s.Channel)},
                              {"pci", NumberLabel(s.PhysicalId)}};
        Add(f.Rssi, cell, s.Rssi);
        Add(f.Rscp, cell, s.Rscp);
        Add(f.EcIo, cell, s.EcIo);
        Add(f.Rsrp, cell, s.Rsrp);
        Add(f.Rsrq, cell, s.Rsrq);
        Add(f.Sinr, cell, s.Sinr);
        Add(f.Bandwidth, {{"port", port}, {"role", s.Role}, {"tech", tech}, {"band", band}},
            s.BandwidthMhz);
    }
}

// A name or code of blanks alone, or the "?" some firmware writes, is none.
std::string Given(bool valid, const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (!valid || first == std::string::npos)
        return {};
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    return trimmed == "?" ? std::string() : TextAsUtf8(trimmed);
}

void AddStatus(TFamilies& f, const std::string& port, const TModemStatus& s) {
    const std::string name = Given(s.OperatorNameValid, s.OperatorName);
    const std::string code = Given(s.OperatorCodeValid, s.OperatorCode);
    if (!name.empty() || !code.empty())
        Add(f.OperatorInfo,
            {{"port", port}, {"name", name}, {"code", code}, {"tech", TechLabel(ServingTechOf(s))}},
            1.0);
    // A state outside 0..11 (kept as -1) tells nothing.
    const std::pair<const char*, std::optional<int>> domains[] = {
        {"cs", s.RegStateValid ? std::optional<int>(s.RegState) : std::nullopt},
        {"eps", s.Radio.EpsRegState},
        {"5gs", s.Radio.NrRegState},
    };
    for (const auto& [domain, state] : domains)
        if (state && *state >= 0)
            Add(f.Registered, {{"port", port}, {"domain", domain}},
                IsRegisteredState(*state) ? 1.0 : 0.0);
    const std::optional<int> level = MeasuredSignalLevelOf(s);
    Add(f.Signal, {{"port", port}}, level ? std::optional<double>(*level) : std::nullopt);
    AddRadio(f, port, s);
}

void AddRecord(TFamilies& f, const std::string& port, const TPollRecord& r, bool up) {
    const std::string manufacturer = Given(true, r.Manufacturer);
    const std::string model = Given(true, r.Model);
    const std::string imei = Given(true, r.Imei);
    const std::string firmware = Given(true, r.Firmware);
    if (!manufacturer.empty() || !model.empty() || !imei.empty() || !firmware.empty())
        Add(f.ModemInfo,
            {{"port", port},
             {"manufacturer", manufacturer},
             {"model", model},
             {"imei", imei},
             {"firmware", firmware}},
            1.0);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(r.Time.time_since_epoch());
    Add(f.LastCycle, {{"port", port}}, static_cast<double>(ms.count()) / 1000.0);
    // A port that is down has no measurement: the last one would look live.
    if (up)
        AddStatus(f, port, r.Status);
}

} // namespace

std::string MetricsText(const TMetricsInput& input) {
    TFamilies f;
    const std::string port = TextAsUtf8(input.Port);
    Add(f.Up, {{"port", port}}, input.Up ? 1.0 : 0.0);
    if (input.Last)
        AddRecord(f, port, *input.Last, input.Up);
    Add(f.Cycles, {{"port", port}}, std::to_string(input.Cycles));
    Add(f.Timeouts, {{"port", port}}, std::to_string(input.CycleTimeouts));
    std::string text;
    for (const TFamily* family :
         {&f.Up, &f.ModemInfo, &f.OperatorInfo, &f.Registered, &f.Signal, &f.Rssi, &f.Rscp, &f.EcIo,
          &f.Rsrp, &f.Rsrq, &f.Sinr, &f.Bandwidth, &f.Cycles, &f.Timeouts, &f.LastCycle})
        text += FamilyText(*family);
    return text;
}

} // namespace celdara
