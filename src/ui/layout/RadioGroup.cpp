#include "ui/layout/RadioGroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace strobilo {

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    buttons_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items.at(i), this);
        item->installEventFilter(this);
        buttons_->addButton(item, i);
    }
    connect(buttons_, &QButtonGroup::idToggled, this, &TRadioGroup::buttonToggled);
    arrangeButtons();
}

int TRadioGroup::count() const
{
    return int(buttons_->buttons().size());
}

QRadioButton *TRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(buttons_->button(index));
}

QString TRadioGroup::itemText(int index) const
{
    const QRadioButton *item = button(index);
    return item ? item->text() : QString();
}

void TRadioGroup::setItemText(int index, const QString &text)
{
    if (QRadioButton *item = button(index))
        item->setText(text);
}

void TRadioGroup::setItemIndex(int index)
{
    index = std::clamp(index, -1, count() - 1);
    if (index == itemIndex_)
        return;
    if (index >= 0) {
        button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    buttons_->setExclusive(false);
    button(itemIndex_)->setChecked(false);
    buttons_->setExclusive(true);
}

void TRadioGroup::buttonToggled(int index, bool checked)
{
    if (checked) {
        itemIndex_ = index;
        emit Click();
    } else if (index == itemIndex_ && !buttons_->checkedButton()) {
        itemIndex_ = -1;
        emit Click();
    }
}

// Tabbing into the group lands on the selected item, as one tab stop for the
// whole group; arrow keys still move between the items.
bool TRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *selected = buttons_->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && selected && selected != watched)
            selected->setFocus(reason);
    }
    return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// The items share the height below the caption evenly, one above the other,
// with a small margin at the left.
void TRadioGroup::arrangeButtons()
{
    const int items = count();
    if (items == 0)
        return;
    const int captionHeight = QFontMetrics(font()).height();
    const int room = height() - captionHeight - 5;
    const int itemHeight = std::max(1, room / items);
    const int top = captionHeight + 1 + (room % items) / 2;
    for (int i = 0; i < items; ++i)
        button(i)->setGeometry(8, top + i * itemHeight, width() - 10, itemHeight);
}

}  // namespace strobilo
