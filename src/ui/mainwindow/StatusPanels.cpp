#include "ui/mainwindow/StatusPanels.h"

#include <QPainter>
#include <qdrawutil.h>

namespace strobilo {

namespace {

constexpr int TextMargin = 3;

}  // namespace

StatusPanels::StatusPanels(std::vector<int> panelWidths, const QStringList &texts, QWidget *parent)
    : QWidget(parent)
    , widths_(std::move(panelWidths))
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
    update();
}

void StatusPanels::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    int left = 0;
    for (int i = 0; i < panelCount(); ++i) {
        const QRect panel(left, 0, widths_[i] - 2, height());
        qDrawShadePanel(&painter, panel, palette(), true, 1);
        painter.save();
        const QRect textRect = panel.adjusted(TextMargin, 1, -1, -1);
        painter.setClipRect(textRect);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
        painter.restore();
        left += widths_[i];
    }
}

}  // namespace strobilo
