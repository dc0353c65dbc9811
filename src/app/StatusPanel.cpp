#include "app/StatusPanel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace celdara {

namespace {
constexpr int kReadableChars = 12;
constexpr int kClauseChars = 24;
constexpr int kPanelSpacing = 4;
const QChar kEllipsis(0x2026);
} // namespace

TStatusPanel::TStatusPanel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Sunken like the panels of a classic status bar, so neighbouring texts stay apart.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setContentsMargins(3, 0, 3, 0);
    SetFullText(text);
}

void TStatusPanel::SetFullText(const QString& text) {
    setText(text);
    setToolTip(text);
    // The row shares its width anew at once, so that what the panel shows is never that of
    // the text before.
    if (auto* row = dynamic_cast<TStatusRow*>(parentWidget()))
        row->PanelChanged();
}

QString TStatusPanel::ShownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    const QString whole = text();
    if (whole.isEmpty() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    // The longest start that fits with the ellipsis after it, measured as the two are drawn
    // (Qt's own eliding keeps a character less than fits).
    const int room = width - metrics.horizontalAdvance(kEllipsis);
    qsizetype fits = 0;
    for (qsizetype low = 1, high = whole.size() - 1; low <= high;) {
        const qsizetype middle = (low + high) / 2;
        if (metrics.horizontalAdvance(whole.left(middle)) <= room)
            fits = middle, low = middle + 1;
        else
            high = middle - 1;
    }
    QString kept = whole.left(fits);
    // Cut after the last whole word ("operator not known…", not "operator not known, re…"),
    // unless that would leave less than the readable start or drop a third of what fits.
    if (whole.at(fits).isLetterOrNumber()) {
        const qsizetype space = kept.lastIndexOf(' ');
        if (space < std::max<qsizetype>(kReadableChars, kept.size() * 2 / 3))
            return kept + kEllipsis;
        kept.truncate(space);
    }
    while (!kept.isEmpty() && QStringLiteral(" ,;:-(").contains(kept.back()))
        kept.chop(1);
    return kept + kEllipsis;
}

QSize TStatusPanel::minimumSizeHint() const {
    // The start that stays readable: the first clause ("operator not known" of "operator not
    // known, registration not known"), within bounds, or as many characters as make a word
    // or two of a text without one.
    const QSize full = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int margins = m.left() + m.right() + 2 * frameWidth();
    const QFontMetrics metrics = fontMetrics();
    const qsizetype comma = text().indexOf(',');
    // Measured as the cut measures it: the clause, then the ellipsis.
    const int clause = comma < 0 ? 0
                                 : metrics.horizontalAdvance(text().left(comma)) +
                                       metrics.horizontalAdvance(kEllipsis);
    const int readable = std::clamp(clause, metrics.averageCharWidth() * kReadableChars,
                                    metrics.averageCharWidth() * kClauseChars);
    return {std::min(full.width(), readable + margins), full.height()};
}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

namespace {

// Shares `room` among the panels not yet served, each up to what it would still take, in
// proportion to that; the pixels lost to rounding go to the first that can take them.
void ShareInProportion(const std::vector<TPanelWidth>& panels, std::vector<int>& widths, int room,
                       int skip) {
    long long lacking = 0;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (int(i) != skip)
            lacking += panels[i].Wanted - widths[i];
    if (lacking <= 0 || room <= 0)
        return;
    int given = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (int(i) == skip)
            continue;
        const int share = int((panels[i].Wanted - widths[i]) * (long long)room / lacking);
        widths[i] += share;
        given += share;
    }
    for (std::size_t i = 0; i < panels.size() && given < room; ++i) {
        if (int(i) != skip && widths[i] < panels[i].Wanted) {
            ++widths[i];
            ++given;
        }
    }
}

} // namespace

std::vector<int> ShareStatusWidths(const std::vector<TPanelWidth>& panels, int available,
                                   int first) {
    std::vector<int> widths(panels.size(), 0);
    available = std::max(available, 0);
    long long wanted = 0;
    long long least = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // A text shorter than the readable start keeps all of it.
        widths[i] = std::clamp(panels[i].Least, 0, std::max(panels[i].Wanted, 0));
        wanted += std::max(panels[i].Wanted, 0);
        least += widths[i];
    }
    if (wanted <= available) {
        for (std::size_t i = 0; i < panels.size(); ++i)
            widths[i] = std::max(panels[i].Wanted, 0);
        return widths;
    }
    if (least >= available) {
        for (int& width : widths)
            width = least > 0 ? int(width * (long long)available / least) : 0;
        return widths;
    }
    int room = available - int(least);
    if (first >= 0 && first < int(panels.size())) {
        const int more = std::min(room, std::max(panels[first].Wanted - widths[first], 0));
        widths[first] += more;
        room -= more;
    }
    ShareInProportion(panels, widths, room, first);
    return widths;
}

TStatusRow::TStatusRow(QWidget* parent) : QWidget(parent) {}

TStatusPanel* TStatusRow::AddPanel(const QString& text) {
    auto* panel = new TStatusPanel(text, this);
    panels_.push_back(panel);
    PanelChanged();
    return panel;
}

void TStatusRow::PanelChanged() {
    // The bar asks for the row's new width (the window's own hint follows).
    updateGeometry();
    Arrange();
}

void TStatusRow::SetFirstPanel(int index) {
    if (index == first_)
        return;
    first_ = index;
    Arrange();
}

QSize TStatusRow::sizeHint() const {
    int width = -kPanelSpacing;
    int height = 0;
    for (const TStatusPanel* panel : panels_) {
        height = std::max(height, panel->sizeHint().height());
        if (!panel->text().isEmpty())
            width += panel->sizeHint().width() + kPanelSpacing;
    }
    return {std::max(width, 0), height};
}

QSize TStatusRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

bool TStatusRow::event(QEvent* event) {
    // A panel's font or style changed its size.
    if (event->type() == QEvent::LayoutRequest)
        Arrange();
    return QWidget::event(event);
}

void TStatusRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void TStatusRow::Arrange() {
    std::vector<TPanelWidth> asks;
    int spacing = -kPanelSpacing;
    for (const TStatusPanel* panel : panels_) {
        if (panel->text().isEmpty()) {
            asks.push_back({});
            continue;
        }
        asks.push_back({panel->sizeHint().width(), panel->minimumSizeHint().width()});
        spacing += kPanelSpacing;
    }
    const std::vector<int> widths = ShareStatusWidths(asks, width() - std::max(spacing, 0), first_);
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        // An empty panel takes no room: no empty frame between two texts.
        panels_[i]->setGeometry(x, 0, widths[i], height());
        if (widths[i] > 0)
            x += widths[i] + kPanelSpacing;
    }
}

} // namespace celdara
