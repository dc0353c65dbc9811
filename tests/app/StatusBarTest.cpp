// The status bar stays readable: its panels share the width so that each keeps its start, a
// port that cannot be opened keeps its reason first, and a cut text ends after a whole word
// with its whole text as the panel's hint, in English and in Czech.
#include "AppTestSupport.h"
#include "app/StatusPanel.h"
#include "app/Translations.h"

#include <QFontMetrics>
#include <numeric>

namespace celdara::testing {
namespace {

struct TShareRow {
    const char* Name;
    std::vector<TPanelWidth> Panels;
    int Available;
    int First;
    std::vector<int> Widths;
};

const TShareRow kShareRows[] = {
    {"all fit", {{100, 50}, {200, 60}, {150, 70}}, 500, -1, {100, 200, 150}},
    {"all fit, first or not", {{100, 50}, {200, 60}, {150, 70}}, 450, 0, {100, 200, 150}},
    {"an empty panel takes nothing", {{100, 50}, {0, 0}, {150, 70}}, 250, -1, {100, 0, 150}},
    {"the port's reason first, whole", {{600, 80}, {0, 0}, {270, 80}}, 700, 0, {600, 0, 100}},
    {"the port's reason too long: the others keep their start",
     {{900, 80}, {0, 0}, {270, 80}},
     700,
     0,
     {620, 0, 80}},
    {"together, by what each would still take",
     {{600, 80}, {0, 0}, {270, 80}},
     700,
     -1,
     {476, 0, 224}},
    {"a short text keeps all of it", {{60, 80}, {300, 80}, {300, 80}}, 400, -1, {60, 170, 170}},
    {"less room than the starts", {{600, 80}, {200, 120}}, 100, 0, {40, 60}},
    {"less room than the starts, a short text among them", {{600, 80}, {40, 120}}, 60, 0, {40, 20}},
    {"no room", {{600, 80}, {200, 120}}, -5, 0, {0, 0}},
    {"a first panel that is not there", {{600, 80}, {270, 80}}, 700, 7, {476, 224}},
};

TEST(StatusWidths, EachPanelKeepsItsStartAndTheFirstItsWholeText) {
    for (const TShareRow& row : kShareRows) {
        const std::vector<int> widths = ShareStatusWidths(row.Panels, row.Available, row.First);
        EXPECT_EQ(widths, row.Widths) << row.Name;
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), std::max(row.Available, 0))
            << row.Name;
    }
}

// A panel as wide as the start of `text` up to `upTo` and an ellipsis, and what it shows.
struct TCutRow {
    const char* Name;
    const char* Text;
    const char* UpTo;
    const char* Shown;
};

const TCutRow kCutRows[] = {
    {"whole", "T-Mobile CZ (23001)", "T-Mobile CZ (23001)", "T-Mobile CZ (23001)"},
    {"empty", "", "", ""},
    {"the first clause, its comma dropped", "operator not known, registration not known",
     "operator not known", "operator not known…"},
    {"after the last whole word, its comma dropped", "operator not known, registration not known",
     "operator not known, regist", "operator not known…"},
    {"within a word, where the last whole one is far back",
     "Cannot open virtual-lte-modems: The port", "Cannot open virtual-lte",
     "Cannot open virtual-lte…"},
    {"one long name, cut within it", "/dev/serial/by-id/usb-Quectel_RM500Q-GL-if02",
     "/dev/serial/by-id/usb", "/dev/serial/by-id/usb…"},
};

TEST(StatusPanelCut, ATextTooLongIsCutAfterAWholeWordAndHintedWhole) {
    for (const TCutRow& row : kCutRows) {
        TStatusPanel panel(QString::fromUtf8(row.Text));
        const QFontMetrics metrics = panel.fontMetrics();
        const int margins = panel.width() - panel.contentsRect().width();
        const QString upTo = QString::fromUtf8(row.UpTo);
        const int ellipsis = upTo == panel.text() ? 0 : metrics.horizontalAdvance(QChar(0x2026));
        const int text = metrics.horizontalAdvance(upTo) + ellipsis;
        panel.resize(text + margins, panel.sizeHint().height());
        EXPECT_EQ(panel.ShownText(), QString::fromUtf8(row.Shown)) << row.Name;
        EXPECT_EQ(panel.toolTip(), panel.text()) << row.Name;
    }
}

class StatusBar : public AppTest, public ::testing::WithParamInterface<QLocale::Language> {
protected:
    ~StatusBar() override { InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// At the window's default size after a port failed to open: the port panel's reason is read
// first, every other panel keeps at least its start, none overlaps another or leaves the bar,
// and a cut one hints its whole text.
TEST_P(StatusBar, AfterAFailedOpenEveryPanelIsReadableAtTheDefaultSize) {
    ASSERT_GE(InstallTranslations(QLocale(GetParam())), GetParam() == QLocale::English ? 0 : 2);
    TfrmMain& w = OpenWindow();
    const QSize defaultSize = w.size();
    PickPort(kLteVirtualModemPort);
    ASSERT_TRUE(WaitFor([&] { return w.Monitor().CompletedCycles() >= 1; }, 20000));
    CommitMistypedPort();
    ASSERT_EQ(w.size(), defaultSize);

    const TStatusPanel& port = *w.StatusPanels[kPanelPort];
    ASSERT_TRUE(port.text().contains("virtual-lte-modems")) << port.text().toStdString();
    // The reason goes first: the port panel keeps what the others' starts leave, most of
    // its text at the least (sharing the room evenly would leave it about two thirds).
    EXPECT_GE(port.ShownText().size() * 5, port.text().size() * 4)
        << port.ShownText().toStdString();
    // The operator's first clause stays whole ("operator not known").
    const TStatusPanel& operatorPanel = *w.StatusPanels[kPanelOperator];
    EXPECT_TRUE(operatorPanel.ShownText().startsWith(operatorPanel.text().section(',', 0, 0)))
        << operatorPanel.ShownText().toStdString();
    const int readable = port.fontMetrics().averageCharWidth() * 10;
    int right = 0;
    for (const TStatusPanel* panel : w.StatusPanels) {
        const std::string name = panel->objectName().toStdString() + ": " +
                                 panel->text().toStdString() + " shown as " +
                                 panel->ShownText().toStdString();
        EXPECT_EQ(panel->toolTip(), panel->text()) << name;
        if (panel->text().isEmpty())
            continue;
        EXPECT_TRUE(panel->ShownText() == panel->text() ||
                    panel->fontMetrics().horizontalAdvance(panel->ShownText()) >= readable)
            << name;
        EXPECT_GE(panel->x(), right) << name;
        right = panel->geometry().right();
    }
    EXPECT_LE(right, w.StatusPanelRow->width()) << "the panels leave the bar";
}

INSTANTIATE_TEST_SUITE_P(Window, StatusBar, ::testing::Values(QLocale::English, QLocale::Czech),
                         [](const ::testing::TestParamInfo<QLocale::Language>& info) {
                             return info.param == QLocale::English ? "English" : "Czech";
                         });

} // namespace
} // namespace celdara::testing
