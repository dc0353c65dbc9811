// A record of a modem in EN-DC with carrier aggregation and neighbours, for the tests of the
// documents made from records.
#pragma once

#include "records/PollRecord.h"

namespace celdara::recordtests {

inline TRadioCell LteCell(int channel, int pci, double rsrp) {
    TRadioCell c;
    c.Tech = TAccessTech::Lte, c.Channel = channel, c.PhysicalId = pci, c.Rsrp = rsrp;
    return c;
}

// An RM500Q in EN-DC as +QENG and +QCAINFO tell it: LTE B3 + B7 with an n78 leg the carrier
// list leaves out, three neighbours of which the last repeats the first's labels.
inline TPollRecord EnDcRecord() {
    TPollRecord r;
    r.Time = std::chrono::system_clock::from_time_t(1'765'290'000) + std::chrono::milliseconds(250);
    r.Port = "/dev/ttyUSB2";
    r.Manufacturer = "Quectel", r.Model = "RM500Q-GL", r.Imei = "867698040123456";
    r.Firmware = "RM500QGLABR11A06M4G";
    TModemStatus& s = r.Status;
    s.Level = 61, s.LevelValid = true, s.SignalRaw = 20;
    s.RegState = 1, s.RegStateValid = true;
    s.OperatorName = "T-Mobile CZ", s.OperatorNameValid = true;
    s.OperatorCode = "23001", s.OperatorCodeValid = true;
    TRadioStatus& radio = s.Radio;
    radio.Tech = TAccessTech::NrNsa, radio.EpsRegState = 5;
    radio.Serving = LteCell(1300, 101, -95);
    radio.Serving.Band = 3, radio.Serving.Rsrq = -11, radio.Serving.Rssi = -65;
    radio.Serving.Sinr = 12.5, radio.Serving.CellId = 0x1A2B3C4;
    TRadioCell& leg = radio.NrLeg.emplace();
    leg.Tech = TAccessTech::NrNsa, leg.Channel = 636768, leg.Band = 78, leg.PhysicalId = 500;
    leg.Rsrp = -88, leg.Rsrq = -10.5, leg.Sinr = 18;
    TCarrier pcc;
    pcc.Tech = TAccessTech::Lte, pcc.Band = 3, pcc.Channel = 1300, pcc.PhysicalId = 101;
    pcc.BandwidthMhz = 20, pcc.Rsrp = -95, pcc.Rsrq = -11, pcc.Rssi = -65, pcc.Sinr = 12.5;
    TCarrier scc;
    scc.Role = TCarrierRole::Secondary, scc.Tech = TAccessTech::Lte, scc.Band = 7;
    scc.Channel = 3350, scc.PhysicalId = 200, scc.BandwidthMhz = 15, scc.Rsrp = -101;
    AddCarrier(radio, pcc);
    AddCarrier(radio, scc);
    AddNeighbour(radio, LteCell(1300, 102, -105));
    AddNeighbour(radio, LteCell(6300, 7, -110));
    AddNeighbour(radio, LteCell(1300, 102, -120));
    return r;
}

} // namespace celdara::recordtests
