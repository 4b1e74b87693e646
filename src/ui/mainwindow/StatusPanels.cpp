#include "ui/mainwindow/StatusPanels.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <qdrawutil.h>

namespace strobilo {

namespace {

constexpr int TextMargin = 3;
// What a panel takes beside its text: the gap to the next panel, the
// margin left of the text and the border right of it.
constexpr int PanelGap = 2;
constexpr int PanelExtra = PanelGap + TextMargin + 1;

}  // namespace

StatusPanels::StatusPanels(std::vector<int> panelWidths, const QStringList &texts, QWidget *parent)
    : QWidget(parent)
    , widths_(std::move(panelWidths))
    , laidOut_(widths_)
    , texts_(texts)
{
    while (texts_.size() < qsizetype(widths_.size()))
        texts_ << QString();
}

void StatusPanels::setPanelText(int index, const QString &text)
{
    if (texts_.at(index) == text)
        return;
    texts_[index] = text;
    layOut();
    update();
}

int StatusPanels::panelLeft(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += laidOut_.at(i);
    return left;
}

int StatusPanels::widthFor(const QString &text) const
{
    return fontMetrics().horizontalAdvance(text) + PanelExtra;
}

void StatusPanels::resizeEvent(QResizeEvent *)
{
    layOut();
}

void StatusPanels::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        layOut();
    QWidget::changeEvent(event);
}

void StatusPanels::layOut()
{
    laidOut_ = widths_;
    int lacking = -width();
    for (const int w : widths_)
        lacking += w;
    if (lacking <= 0)
        return;
    // Each panel gives up its space beyond its text in proportion to it.
    std::vector<int> spare(widths_.size());
    int allSpare = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        spare[i] = std::max(0, widths_[i] - widthFor(texts_[qsizetype(i)]));
        allSpare += spare[i];
    }
    if (allSpare == 0)
        return;
    int given = 0;
    int spareSoFar = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        // Rounded on the running sums, so the panels give up exactly what
        // is lacking (or all their spare space).
        spareSoFar += spare[i];
        const int upTo = int(std::int64_t(std::min(lacking, allSpare)) * spareSoFar / allSpare);
        laidOut_[i] -= upTo - given;
        given = upTo;
    }
}

void StatusPanels::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    int left = 0;
    for (int i = 0; i < panelCount(); ++i) {
        const QRect panel(left, 0, laidOut_[i] - PanelGap, height());
        qDrawShadePanel(&painter, panel, palette(), true, 1);
        painter.save();
        const QRect textRect = panel.adjusted(TextMargin, 1, -1, -1);
        painter.setClipRect(textRect);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
        painter.restore();
        left += laidOut_[i];
    }
}

}  // namespace strobilo
