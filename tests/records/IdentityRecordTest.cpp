// The modem's IMEI and firmware revision in every record format: after every column older
// files have, no value where the modem gave none, and whatever bytes the modem wrote kept
// from breaking a row, a JSON line or the terminal.
#include "records/RecordFormat.h"
#include "records/RecordSamples.h"

#include <gtest/gtest.h>

namespace celdara {
namespace {

using namespace recordtests;

struct TIdentityRow {
    const char* Name;
    std::string Imei, Firmware;
    const char* CsvImei;
    const char* CsvFirmware;
    const char* Json; // the members at the end of the JSON line
    const char* Text; // the end of the text line
};

TEST(IdentityRecords, EveryFormatCarriesTheIdentityAtItsEnd) {
    const TIdentityRow rows[] = {
        {"both", "490154203237518", "EG25GGBR07A08M2G", "490154203237518", "EG25GGBR07A08M2G",
         R"("imei":"490154203237518","firmware":"EG25GGBR07A08M2G"})",
         "  imei 490154203237518  firmware EG25GGBR07A08M2G"},
        {"refused", "", "", "", "", R"("imei":null,"firmware":null})", "dBm, 2 neighbours"},
        {"firmware alone", "", "11.617.01.00.00", "", "11.617.01.00.00",
         R"("imei":null,"firmware":"11.617.01.00.00"})", "2 neighbours  firmware 11.617.01.00.00"},
        {"quotes and a comma", "490154203237518", "G24-L SW \"4\", 0.210", "490154203237518",
         "G24-L SW \"4\", 0.210", R"("firmware":"G24-L SW \"4\", 0.210"})",
         "firmware G24-L SW \"4\", 0.210"},
        {"a control character", "", "EC25\x1b[2J", "", "EC25\\x1b[2J",
         R"("firmware":"EC25\u001b[2J"})", "firmware EC25\\x1b[2J"},
    };
    for (const TIdentityRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPollRecord r = FullRecord();
        r.Imei = row.Imei;
        r.Firmware = row.Firmware;
        const std::vector<std::string> csv = SplitCsv(FormatRecord(TRecordFormat::Csv, r));
        ASSERT_EQ(csv.size(), CsvColumns().size());
        EXPECT_EQ(Column(csv, "imei"), row.CsvImei);
        EXPECT_EQ(Column(csv, "firmware"), row.CsvFirmware);
        const std::string json = FormatRecord(TRecordFormat::JsonLines, r);
        EXPECT_TRUE(IsJson(json)) << json;
        const std::string jsonEnd(row.Json);
        EXPECT_EQ(json.substr(json.size() - std::min(json.size(), jsonEnd.size())), jsonEnd);
        const std::string text = FormatRecord(TRecordFormat::Text, r);
        const std::string textEnd(row.Text);
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), textEnd.size())), textEnd);
    }
}

TEST(IdentityRecords, TheColumnsComeAfterEveryEarlierOne) {
    const std::vector<std::string>& names = CsvColumns();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"registered", "imei", "firmware"}));
}

} // namespace
} // namespace celdara
