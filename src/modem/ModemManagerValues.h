// The values ModemManager gives of a modem (its D-Bus API, org.freedesktop.ModemManager1),
// as plain data, and their reading into the status record, so that a modem watched through
// ModemManager fills the same panels, graph, records and metrics as a serial one. The D-Bus
// client converts what it receives into these types; nothing here knows of D-Bus or Qt.
// A value of the wrong type, a missing key, NaN or a number outside its unit's range leaves
// the record's value empty.
#pragma once

#include "modem/ModemStatus.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace celdara {

// One D-Bus value as the client converts it: b bool; y, n, i, x signed (int64); q, u, t
// unsigned (uint64); d double; s and o string; au (a list of enum values) the list.
using TMmValue = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double,
                              std::string, std::vector<std::uint32_t>>;

// An a{sv} dictionary: the Signal interface's Gsm/Umts/Lte/Nr5g, one cell of GetCellInfo.
using TMmDict = std::map<std::string, TMmValue>;

// The SignalQuality property, a (ub) struct: the percent and whether it was taken recently.
struct TMmSignalQuality {
    std::uint32_t Percent = 0;
    bool Recent = false;

    bool operator==(const TMmSignalQuality&) const = default;
};

// What was read of one modem. Empty where the client has not (yet) read it or the modem
// lacks the interface.
struct TMmModemProperties {
    // org.freedesktop.ModemManager1.Modem
    std::optional<std::string> Manufacturer;
    std::optional<std::string> Model;
    std::optional<std::string> Revision;
    std::optional<std::string> EquipmentIdentifier;
    std::optional<std::int32_t> State;               // MMModemState
    std::optional<std::uint32_t> AccessTechnologies; // MMModemAccessTechnology bits
    std::optional<TMmSignalQuality> SignalQuality;
    std::vector<std::uint32_t> CurrentBands; // MMModemBand values

    // org.freedesktop.ModemManager1.Modem.Modem3gpp
    std::optional<std::string> OperatorCode; // MCC and MNC, "26201"
    std::optional<std::string> OperatorName;
    std::optional<std::uint32_t> RegistrationState; // MMModem3gppRegistrationState

    // org.freedesktop.ModemManager1.Modem.Signal: its Gsm, Umts, Lte and Nr5g properties.
    TMmDict SignalGsm;
    TMmDict SignalUmts;
    TMmDict SignalLte;
    TMmDict SignalNr5g;

    // The reply of Modem.GetCellInfo, one dictionary a cell; empty where the modem does not
    // support it.
    std::vector<TMmDict> Cells;

    bool operator==(const TMmModemProperties&) const = default;
};

// The status record of what was read: ClearModemStatus's empty record, filled with the
// operator, the registration, the access technology, the serving cell with its
// measurements, the NR leg of 5G NSA, the neighbours, the carriers and the signal level. A
// modem whose State is below ENABLED has no radio: its record stays empty.
void FillModemStatusFromMm(const TMmModemProperties& props, TModemStatus& status);

// The record's technology of the MMModemAccessTechnology bitmask: the highest one set (5G
// NR with LTE is 5G NSA, NR alone 5G SA); Unknown for none.
TAccessTech AccessTechOfMm(std::uint32_t bits);

// The record's registration state (27.007 +CREG <stat> 0..11) of an
// MMModem3gppRegistrationState; nothing for a value without one.
std::optional<int> RegStateOfMm(std::uint32_t state);

// The technology and the band number (B3: 3, n78: 78, UMTS band I: 1, GSM: 900/1800/...)
// of an MMModemBand; nothing for an unknown, CDMA or "any" value.
struct TMmBand {
    TAccessTech Tech = TAccessTech::Unknown;
    int Band = 0;

    bool operator==(const TMmBand&) const = default;
};
std::optional<TMmBand> BandOfMm(std::uint32_t band);

} // namespace celdara
