// The page a Prometheus server scrapes: what the last poll cycle measured and what the
// monitor counted, in the text exposition format 0.0.4. Plain text from plain data, so the
// HTTP server above only has to hand it out.
#pragma once

#include "records/PollRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace celdara {

// The Content-Type the page is served with.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// What the monitor knows when it is scraped.
struct TMetricsInput {
    std::string Port;         // the "port" label of every series: the port as the user named it
    bool Up = false;          // the port is open and the modem answers
    std::uint64_t Cycles = 0; // poll cycles completed since the start
    std::uint64_t CycleTimeouts = 0; // poll cycles the modem left unanswered
    // The last completed cycle; nothing before the first. While the port is not up only its
    // modem and its time are shown: its measurements would look live.
    std::optional<TPollRecord> Last;
};

// The whole page, each line ended by a line feed. Families:
//   celdara_up{port}                                       1 or 0
//   celdara_modem_info{port,manufacturer,model,imei,firmware}   1
//   celdara_operator_info{port,name,code,tech}             1
//   celdara_registered{port,domain}                        domain cs (+CREG), eps (+CEREG),
//                                                          5gs (+C5GREG); 1 registered, home
//                                                          or roaming, else 0
//   celdara_signal_percent{port}                           the level of the window's bar
//   celdara_rssi_dbm, celdara_rscp_dbm, celdara_ecio_db, celdara_rsrp_dbm, celdara_rsrq_db,
//   celdara_sinr_db{port,role,tech,band,channel,pci}       per carrier in use (role PCC or
//                                                          SCC; the NR leg of EN-DC is an SCC
//                                                          of tech "5G NSA") and per
//                                                          neighbour cell (role neighbour)
//   celdara_bandwidth_mhz{port,role,tech,band}             per carrier in use
//   celdara_cycles_total{port}, celdara_cycle_timeouts_total{port}   counters
//   celdara_last_cycle_timestamp_seconds{port}             the last record's time
// A value the modem did not give has no sample, and a family without samples no lines; of
// two samples with the same labels the first is kept.
std::string MetricsText(const TMetricsInput& input);

} // namespace celdara
