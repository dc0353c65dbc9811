// The display's words go through the translation hook and the records' do not: with a hook
// that brackets every text it is given, each shown text carries the brackets where it was
// translated, and what the grid's logic decides by its English headers stays as it was.
#include "modem/StatusDisplay.h"
#include "util/Translate.h"

#include <gtest/gtest.h>

namespace celdara {
namespace {

std::string Bracketed(const char* context, const char* text) {
    return std::string(context) == "StatusDisplay" ? "[" + std::string(text) + "]" : "";
}

class DisplayTranslationTest : public ::testing::Test {
protected:
    void SetUp() override { SetTranslator(&Bracketed); }
    void TearDown() override { SetTranslator(nullptr); }
};

TModemStatus Roaming() {
    TModemStatus s;
    s.OperatorName = "T-Mobile CZ";
    s.OperatorNameValid = true;
    s.OperatorCode = "23001";
    s.OperatorCodeValid = true;
    s.RegState = 5;
    s.RegStateValid = true;
    return s;
}

TModemStatus Lte() {
    TModemStatus s;
    s.Radio.Tech = TAccessTech::Lte;
    s.Radio.Serving.Tech = TAccessTech::Lte;
    s.Radio.Serving.Channel = 6300;
    s.Radio.Serving.PhysicalId = 123;
    s.Radio.Serving.Rsrp = -95;
    s.Radio.Serving.CellId = 0x1A2B3C;
    return s;
}

TModemStatus Ringing() {
    TModemStatus s;
    s.Activity = 3;
    s.ActivityValid = true;
    return s;
}

TEST_F(DisplayTranslationTest, ShownTextsAreTranslatedAndRecordTextsAreNot) {
    const std::vector<std::string> items{"Auto select", "O2 (23002)"};
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"operator panel", OperatorPanelText(Roaming()),
         "T-Mobile CZ (23001), [registered, roaming]"},
        {"nothing known", OperatorPanelText(TModemStatus{}),
         "[operator not known], [registration not known]"},
        {"operator record", OperatorRecordText(Roaming()),
         "T-Mobile CZ (23001), registered, roaming"},
        {"registration record", RegistrationStateText(5), "registered, roaming"},
        {"switch to automatic", SwitchingText("AUTO", items),
         "[Switching to automatic selection\xe2\x80\xa6]"},
        {"switch to a listed operator", SwitchingText("23002", items),
         "[Switching to O2 (23002)\xe2\x80\xa6]"},
        {"ringing", ConnectionLabelText(Ringing()), "[Ring, ring]"},
        {"grid header", CellGridHeaders()[0], "[channel]"},
        {"carriers header", CarrierTableHeaders()[0], "[role]"},
        {"identity", RadioPanelOf(Lte()).Identity.at(1).first, "[Cell ID]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST_F(DisplayTranslationTest, TheGridAlignsItsColumnsAsInEnglish) {
    const TCellGrid translated = CellGridOf(Lte());
    SetTranslator(nullptr);
    const TCellGrid english = CellGridOf(Lte());
    EXPECT_EQ(translated.NumberColumns, english.NumberColumns);
    EXPECT_EQ(translated.Headers.at(1), "[band]");
    EXPECT_EQ(translated.Rows, english.Rows);
}

} // namespace
} // namespace celdara
