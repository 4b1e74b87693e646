/*
 * The text of the line edit is the field's only value: each reader parses it afresh, and each
 * change of it goes out as valueChanged. keyPressEvent and validate let characters through by the
 * same test but never look at the range, so a number outside it can stand until a step, setValue
 * or the loss of focus corrects it.
 */
#include "ui/layout/NumberField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace strobilo {

NumberField::NumberField(std::int32_t minValue, std::int32_t maxValue, QWidget *parent)
    : QAbstractSpinBox(parent), min_(minValue), max_(maxValue)
{
    lineEdit()->setText(QString::number(min_));
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberField::valueChanged);
}

std::int32_t NumberField::value() const
{
    bool ok = false;
    const int number = lineEdit()->text().toInt(&ok, 10);
    // A number too large for an int fails to parse too: "99999999999" reads as the minimum, not
    // the maximum.
    return ok ? number : min_;
}

void NumberField::setValue(std::int32_t value)
{
    const QString text = QString::number(clamped(value));
    // The texts are compared, not the numbers: "007" set to 7 is rewritten as "7" and emits
    // valueChanged, while an equal text emits nothing.
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
}

void NumberField::clampToRange()
{
    // Text that is no number reads as min_, which is in range, so an emptied field stays empty.
    const std::int32_t current = value();
    if (current < min_ || current > max_)
        setValue(current);
}

std::int32_t NumberField::clamped(std::int64_t value) const
{
    return std::int32_t(std::clamp<std::int64_t>(value, min_, max_));
}

void NumberField::stepBy(int steps)
{
    // Added in 64 bits, so a typed 2147483647 plus 1 ends at max_ instead of overflowing.
    setValue(clamped(std::int64_t(value()) + steps));
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < max_)
        enabled |= StepUpEnabled;
    if (value() > min_)
        enabled |= StepDownEnabled;
    return enabled;
}

bool NumberField::isAcceptedCharacter(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-'))
        return true;
    if (QLocale().decimalPoint().contains(c))
        return true;
    // Backspace, Delete and Ctrl shortcuts arrive as control characters and must get through to
    // the line edit.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Pasted text passes the same character check as typed text; the text need
// not be a number, since value() reads anything else as the minimum.
QValidator::State NumberField::validate(QString &input, int &) const
{
    return std::all_of(input.cbegin(), input.cend(), isAcceptedCharacter) ? QValidator::Acceptable
                                                                          : QValidator::Invalid;
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key keeps it from the parent dialog, where Enter would press the default
        // button.
        QApplication::beep();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !std::all_of(typed.cbegin(), typed.cend(), isAcceptedCharacter)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Opening the context menu takes the focus as well; a half-typed number must survive that.
    if (event->reason() != Qt::PopupFocusReason)
        clampToRange();
}

}  // namespace strobilo
