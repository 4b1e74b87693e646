/*
 * Checks how a number field takes typing, pasted text, arrow keys, spin buttons and values set by
 * code, and when it forces a number into its range. init builds a fresh, focused dialog for each
 * test function and data row, and cleanup deletes it, so no text carries over. Tests compare the
 * text in the inner line edit with the number from value(), which may lie out of range during
 * typing. Spies on valueChanged start after the field's text is prepared, so they count just the
 * step under test.
 */
#include "ui/layout/NumberField.h"

#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

using strobilo::NumberField;

// A number field for 1 to 100 in a dialog with a default button, so keys that
// escape the field would press it.
class NumberFieldTest : public QObject {
    Q_OBJECT

private:
    QDialog *dialog = nullptr;
    NumberField *field = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *otherButton = nullptr;

    QLineEdit *edit() const { return field->findChild<QLineEdit *>(); }

    void typeInto(const QString &text)
    {
        // Without clearing, the keys would add to the text already there.
        edit()->clear();
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        // Makes the comma the decimal separator, which the "1,5" row relies on.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        dialog = new QDialog;
        field = new NumberField(1, 100, dialog);
        field->setGeometry(10, 10, 41, 22);
        defaultButton = new QPushButton(QStringLiteral("OK"), dialog);
        defaultButton->setGeometry(10, 40, 75, 25);
        defaultButton->setDefault(true);
        otherButton = new QPushButton(QStringLiteral("other"), dialog);
        otherButton->setGeometry(90, 40, 75, 25);
        dialog->show();
        dialog->activateWindow();
        // Keyboard focus needs an active window, so setFocus has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    }

    void cleanup()
    {
        // The dialog owns the field and both buttons, so all four pointers dangle until the next
        // init.
        delete dialog;
        QLocale::setDefault(QLocale::c());
    }

    void typedTextGivesValueUnclamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 1;
        // Text that is no number yet counts as the minimum, 1.
        QTest::newRow("lone minus") << "-" << 1;
        QTest::newRow("lone plus") << "+" << 1;
        QTest::newRow("in range") << "42" << 42;
        QTest::newRow("above range") << "250" << 250;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("decimal separator") << "1,5" << 1;
        // Beyond 2147483647 the value falls back to 1, not to the maximum.
        QTest::newRow("too large for 32 bits") << "99999999999" << 1;
    }

    void typedTextGivesValueUnclamped()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        edit()->clear();
        QSignalSpy changes(field, &NumberField::valueChanged);
        QTest::keyClicks(field, typed);
        QCOMPARE(edit()->text(), typed);
        QCOMPARE(field->value(), value);
        // One signal per keystroke, even if the number stays the same: "1,5" gives three signals
        // while the value remains 1.
        QCOMPARE(changes.count(), typed.size());
    }

    void refusesOtherCharacters()
    {
        typeInto(QStringLiteral("12"));
        // The full stop is refused too, as the German separator is the comma.
        QTest::keyClicks(field, QStringLiteral("a .x%"));
        QCOMPARE(edit()->text(), QStringLiteral("12"));
    }

    void pastedTextPassesTheSameCheck()
    {
        typeInto(QStringLiteral("12"));
        // One bad character rejects the whole insertion: the 3 is not kept from "3a".
        edit()->insert(QStringLiteral("3a"));
        QCOMPARE(edit()->text(), QStringLiteral("12"));
        edit()->insert(QStringLiteral("3"));
        QCOMPARE(edit()->text(), QStringLiteral("123"));
    }

    void keepsEnterAndEscapeToItself()
    {
        QSignalSpy pressed(defaultButton, &QPushButton::clicked);
        typeInto(QStringLiteral("250"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dialog->isVisible());
        // Enter does not clamp either, so 250 stays until focus leaves.
        QCOMPARE(edit()->text(), QStringLiteral("250"));
    }

    void leavingClampsAndStoresTheBound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("changesOnLeaving");
        QTest::newRow("above") << "250" << "100" << 1;
        QTest::newRow("below") << "0" << "1" << 1;
        QTest::newRow("negative") << "-7" << "1" << 1;
        QTest::newRow("in range") << "55" << "55" << 0;
        // The text stays empty, yet value() still reads 1, which satisfies the range check.
        QTest::newRow("empty stays empty") << "" << "" << 0;
    }

    void leavingClampsAndStoresTheBound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, changesOnLeaving);
        typeInto(typed);
        QSignalSpy changes(field, &NumberField::valueChanged);
        otherButton->setFocus();
        QTRY_VERIFY(otherButton->hasFocus());
        QCOMPARE(edit()->text(), shown);
        QCOMPARE(changes.count(), changesOnLeaving);
        QVERIFY(field->value() >= 1 && field->value() <= 100);
    }

    void arrowKeysStepByOneWithinTheRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up") << "5" << int(Qt::Key_Up) << "6";
        QTest::newRow("down") << "5" << int(Qt::Key_Down) << "4";
        QTest::newRow("up at the maximum") << "100" << int(Qt::Key_Up) << "100";
        QTest::newRow("down at the minimum") << "1" << int(Qt::Key_Down) << "1";
        // A step from outside lands on the nearest bound: 250 goes to 100, not 251.
        QTest::newRow("up from above the range") << "250" << int(Qt::Key_Up) << "100";
        QTest::newRow("down from below the range") << "-3" << int(Qt::Key_Down) << "1";
        // Empty counts as 1, so one step up gives 2.
        QTest::newRow("up from empty") << "" << int(Qt::Key_Up) << "2";
    }

    void arrowKeysStepByOneWithinTheRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        typeInto(typed);
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(edit()->text(), shown);
    }

    void spinButtonsStepByOne()
    {
        typeInto(QStringLiteral("7"));
        QStyleOptionSpinBox option;
        option.initFrom(field);
        // initFrom fills in just the general widget state, so the spin box parts are set by hand
        // before the style is asked for the button rectangles.
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field);
        const QRect down = field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, field);
        QTest::mouseClick(field, Qt::LeftButton, {}, up.center());
        QCOMPARE(edit()->text(), QStringLiteral("8"));
        QTest::mouseClick(field, Qt::LeftButton, {}, down.center());
        QTest::mouseClick(field, Qt::LeftButton, {}, down.center());
        QCOMPARE(edit()->text(), QStringLiteral("6"));
    }

    void settingAValueShowsItClampedAndSignalsOnlyChanges()
    {
        typeInto(QStringLiteral("5"));
        QSignalSpy changes(field, &NumberField::valueChanged);
        field->setValue(500);
        QCOMPARE(edit()->text(), QStringLiteral("100"));
        // 500 was already stored as 100, so this changes nothing and the count stays at 1.
        field->setValue(100);
        QCOMPARE(changes.count(), 1);
        field->setValue(-4);
        QCOMPARE(edit()->text(), QStringLiteral("1"));
        QCOMPARE(changes.count(), 2);
    }

    void decimalSeparatorFollowsTheLocale()
    {
        // The field already exists here, so it must follow a later change of the default locale:
        // now the comma is dropped and "1,.5" becomes "1.5".
        QLocale::setDefault(QLocale::c());
        typeInto(QStringLiteral("1,.5"));
        QCOMPARE(edit()->text(), QStringLiteral("1.5"));
        QCOMPARE(field->value(), 1);
    }
};

QTEST_MAIN(NumberFieldTest)
#include "number_field_test.moc"
