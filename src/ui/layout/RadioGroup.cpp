#include "ui/layout/RadioGroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetrics>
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

// The items share the height below the caption evenly, one above the other,
// with a small margin at the left.
void RadioGroup::arrangeButtons()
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
