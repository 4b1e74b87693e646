#include "ui/layout/RadioGroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>

#include <algorithm>

namespace strobilo {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    buttons_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items.at(i), this);
        item->installEventFilter(this);
        buttons_->addButton(item, i);
    }
    connect(buttons_, &QButtonGroup::idToggled, this, &RadioGroup::buttonToggled);
    arrangeButtons();
}

int RadioGroup::count() const
{
    return int(buttons_->buttons().size());
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(buttons_->button(index));
}

QString RadioGroup::itemText(int index) const
{
    const QRadioButton *item = button(index);
    return item ? item->text() : QString();
}

void RadioGroup::setItemText(int index, const QString &text)
{
    if (QRadioButton *item = button(index))
        item->setText(text);
}

void RadioGroup::setSelectedIndex(int index)
{
    index = std::clamp(index, -1, count() - 1);
    if (index == selectedIndex_)
        return;
    if (index >= 0) {
        button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    buttons_->setExclusive(false);
    button(selectedIndex_)->setChecked(false);
    buttons_->setExclusive(true);
}

void RadioGroup::buttonToggled(int index, bool checked)
{
    if (checked) {
        selectedIndex_ = index;
        emit selectionChanged();
    } else if (index == selectedIndex_ && !buttons_->checkedButton()) {
        selectedIndex_ = -1;
        emit selectionChanged();
    }
}

// Tabbing into the group lands on the selected item, as one tab stop for the
// whole group; arrow keys still move between the items.
bool RadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *selected = buttons_->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && selected && selected != watched)
            selected->setFocus(reason);
    }
    return QGroupBox::eventFilter(watched, event);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// The frame's margins follow the font and the style.
void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::ContentsRectChange)
        arrangeButtons();
}

// The items share the room inside the frame, below the caption, evenly, one
// above the other. That room is the style's, so at any font size or screen
// scale no item runs into the frame line or under the caption.
void RadioGroup::arrangeButtons()
{
    const int items = count();
    if (items == 0)
        return;
    const QRect inside = contentsRect().adjusted(ItemInset, 0, -ItemInset, 0);
    const int itemHeight = std::max(1, inside.height() / items);
    const int top = inside.top() + (inside.height() - itemHeight * items) / 2;
    for (int i = 0; i < items; ++i)
        button(i)->setGeometry(inside.left(), top + i * itemHeight, inside.width(), itemHeight);
}

}  // namespace strobilo
