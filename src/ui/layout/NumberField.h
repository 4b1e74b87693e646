#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

namespace strobilo {

// A whole-number field with spin buttons and a range that, unlike QSpinBox,
// keeps what the user types as typed while it has the focus:
// - value() is the text read as a whole number, or the minimum when the text
//   is none (empty, a lone sign, a decimal separator in it);
// - valueChanged is emitted at every change of the text, typed or set;
// - leaving the field replaces a number outside the range by the nearer
//   bound, which emits valueChanged again;
// - spin buttons and arrow keys move by 1 and hold the value within the range;
// - only digits, signs, the locale's decimal separator and control
//   characters may be typed; anything else, Enter included, is refused with
//   a beep. Enter and Escape stay with the field.
class NumberField : public QAbstractSpinBox {
    Q_OBJECT

public:
    NumberField(std::int32_t minValue, std::int32_t maxValue, QWidget *parent = nullptr);

    std::int32_t minValue() const { return min_; }
    std::int32_t maxValue() const { return max_; }

    std::int32_t value() const;
    // Shows the value clamped to the range.
    void setValue(std::int32_t value);
    // Replaces a number outside the range by the nearer bound.
    void clampToRange();

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

signals:
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::int32_t clamped(std::int64_t value) const;
    static bool isAcceptedCharacter(QChar c);

    std::int32_t min_;
    std::int32_t max_;
};

}  // namespace strobilo
