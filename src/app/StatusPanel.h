// The panels of the status bar: each as wide as its text asks for, and when the window leaves
// them less room, a text is cut after its last whole word with an ellipsis, the whole text
// being the panel's hint. The row of panels decides who gives way: a panel that says why the
// port cannot be used keeps its whole text before the others keep theirs.
#pragma once

#include <QLabel>
#include <QWidget>
#include <vector>

namespace celdara {

class TStatusPanel : public QLabel {
public:
    explicit TStatusPanel(const QString& text, QWidget* parent = nullptr);

    // The whole text; the panel shows as much of it as fits and hints all of it.
    void SetFullText(const QString& text);
    // What the panel shows at its present width.
    QString ShownText() const;

    // Small enough for the row to shrink the panel below its text: the start of the text
    // stays readable.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What a panel asks of the row: its whole text's width, and the width that keeps the start
// of its text readable. An empty panel asks for nothing.
struct TPanelWidth {
    int Wanted = 0;
    int Least = 0;
};

// The widths of panels in `available` pixels. When all fit, each gets what it wants. When not,
// each keeps its least; the panel `first` (or none, -1) then gets what it wants of the rest,
// and the others share what is left in proportion to what they would still take. Below the
// sum of the leasts, the leasts shrink in proportion.
std::vector<int> ShareStatusWidths(const std::vector<TPanelWidth>& panels, int available,
                                   int first);

// The panels side by side, laid out anew when a text or the row's width changes.
class TStatusRow : public QWidget {
public:
    explicit TStatusRow(QWidget* parent = nullptr);

    // A new panel at the right end.
    TStatusPanel* AddPanel(const QString& text);
    // The panel that keeps its whole text first, or -1 when all give way together.
    void SetFirstPanel(int index);
    int FirstPanel() const { return first_; }
    // A panel's text changed: the row asks for its new width and shares what it has.
    void PanelChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shares the row's width among the panels as their texts ask.
    void Arrange();

    std::vector<TStatusPanel*> panels_;
    int first_ = -1;
};

} // namespace celdara
