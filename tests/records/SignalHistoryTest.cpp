// The saved signal history: time and level per value, bounded like the graph's.
#include "records/SignalHistory.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sstream>

namespace celdara {
namespace {

TEST(SignalHistory, KeepsTheNewestValuesWithTheirTimesAndLeavesMissingOnesEmpty) {
    TSignalHistory history(3);
    const auto start = std::chrono::system_clock::from_time_t(1'765'290'000);
    for (int i = 0; i < 5; ++i)
        history.Add(start + std::chrono::seconds(i), i == 4 ? -1 : 10 * i);
    EXPECT_EQ(history.Size(), 3u);

    std::istringstream csv(history.ToCsv());
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(csv, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "time,level,rsrp,sinr");
    // Oldest first; the times are those of values 2, 3 and 4.
    EXPECT_EQ(lines[1].substr(lines[1].find(',')), ",20,,");
    EXPECT_EQ(lines[2].substr(lines[2].find(',')), ",30,,");
    EXPECT_EQ(lines[3].substr(lines[3].find(',')), ",,,");
    EXPECT_LT(lines[1].substr(0, lines[1].find(',')), lines[3].substr(0, lines[3].find(',')));
}

TEST(SignalHistory, TheTableCarriesRsrpAndSinrWithOneDecimal) {
    TSignalHistory history(4);
    const auto now = std::chrono::system_clock::from_time_t(1'765'290'000);
    history.Add(now, TGraphSample{67, -75.3, 20.0});
    history.Add(now, TGraphSample{40, -101.0, std::nullopt});
    const std::string csv = history.ToCsv();
    EXPECT_NE(csv.find(",67,-75.3,20.0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",40,-101.0,\n"), std::string::npos) << csv;
}

TEST(SignalHistory, AnEmptyHistoryIsTheHeaderAlone) {
    EXPECT_EQ(TSignalHistory(10).ToCsv(), "time,level,rsrp,sinr\n");
    TSignalHistory none(0);
    none.Add(std::chrono::system_clock::now(), 5);
    EXPECT_EQ(none.Size(), 0u);
}

// One sample and what each series draws of it: on the series' scale (RSRP -140..-44 dBm as
// 0..96, SINR -20..30 dB as 0..50), kSeriesGap where the sample has no value in it.
struct TSeriesRow {
    const char* Name;
    TGraphSample Sample;
    int Level;
    int Rsrp;
    int Sinr;
};

constexpr int kGap = kSeriesGap;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const TSeriesRow kSeriesRows[] = {
    {"cycle without a reply", {-1, std::nullopt, std::nullopt}, kGap, kGap, kGap},
    {"measured in every series", {50, -100.0, 10.0}, 50, 40, 30},
    {"cleared level with stale measurements", {-1, -90.0, 12.0}, kGap, kGap, kGap},
    {"level alone (a GSM modem)", {60, std::nullopt, std::nullopt}, 60, kGap, kGap},
    {"a new cell's spike, nothing measured", {100, std::nullopt, std::nullopt}, 100, kGap, kGap},
    {"RSRP without SINR", {45, -95.4, std::nullopt}, 45, 45, kGap},
    {"zero is a value, not a gap", {0, -140.0, -20.0}, 0, 0, 0},
    {"below both scales", {47, -200.0, -35.0}, 47, 0, 0},
    {"above every scale", {130, -30.0, 45.0}, 100, 96, 50},
    {"top of both scales, rounded", {40, -44.4, 29.6}, 40, 96, 50},
    {"not a number", {55, kNaN, kInf}, 55, kGap, kGap},
    {"another cycle without a reply", {-7, std::nullopt, 3.0}, kGap, kGap, kGap},
};

TEST(SignalHistory, EachSeriesDrawsASampleOnItsScaleOrAsAGap) {
    for (const TSeriesRow& row : kSeriesRows) {
        TSignalHistory history(4);
        history.Add(std::chrono::system_clock::now(), row.Sample);
        EXPECT_EQ(history.Series(TGraphSeries::Level), std::vector<int>{row.Level}) << row.Name;
        EXPECT_EQ(history.Series(TGraphSeries::Rsrp), std::vector<int>{row.Rsrp}) << row.Name;
        EXPECT_EQ(history.Series(TGraphSeries::Sinr), std::vector<int>{row.Sinr}) << row.Name;
    }
}

// One after another, each sample is drawn as it is alone: a gap neither holds the value before
// it nor falls to 0, and a series switched to shows nothing the cycles did not measure.
TEST(SignalHistory, ASeriesDrawnAgainInventsNoValueBetweenItsSamples) {
    TSignalHistory history(std::size(kSeriesRows));
    std::vector<int> level, rsrp, sinr;
    for (const TSeriesRow& row : kSeriesRows) {
        history.Add(std::chrono::system_clock::now(), row.Sample);
        level.push_back(row.Level);
        rsrp.push_back(row.Rsrp);
        sinr.push_back(row.Sinr);
    }
    EXPECT_EQ(history.Series(TGraphSeries::Level), level);
    EXPECT_EQ(history.Series(TGraphSeries::Rsrp), rsrp);
    EXPECT_EQ(history.Series(TGraphSeries::Sinr), sinr);
}

TEST(SignalHistory, ASeriesIsStoredByItsName) {
    for (TGraphSeries series : {TGraphSeries::Level, TGraphSeries::Rsrp, TGraphSeries::Sinr})
        EXPECT_EQ(GraphSeriesOfName(GraphSeriesName(series)), series) << GraphSeriesName(series);
    EXPECT_EQ(GraphSeriesOfName("RSRP"), TGraphSeries::Level);
    EXPECT_EQ(GraphSeriesOfName(""), TGraphSeries::Level);
}

} // namespace
} // namespace celdara
