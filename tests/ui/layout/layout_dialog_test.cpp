#include "ui/layout/ColorRef.h"
#include "core/LabelText.h"
#include "ui/layout/PaintBox.h"
#include "ui/layout/RadioGroup.h"
#include "ui/layout/SpinEdit.h"
#include "ui/layout/layout.h"

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using strobilo::TLayoutSettings;
using strobilo::TRadioGroup;
using strobilo::TSpinEdit;

namespace {

QStringList itemTexts(const TRadioGroup *group)
{
    QStringList texts;
    for (int i = 0; i < group->count(); ++i)
        texts << group->itemText(i);
    return texts;
}

QLineEdit *editOf(TSpinEdit *field)
{
    return field->findChild<QLineEdit *>();
}

// Answers the next modal colour chooser once it is open.
void whenColorChooserOpens(std::function<void(QColorDialog *)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto *chooser = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        answer(chooser);
    });
}

}  // namespace

class LayoutDialogTest : public QObject {
    Q_OBJECT

private:
    TLayoutSettings committed{};
    std::unique_ptr<TOKBottomDlg> dialog;

    void showDialog()
    {
        dialog->showOrRaise();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The headless platform does not always hand the activation back to a
        // window shown again after a hide; a desktop's window manager does.
        if (!dialog->isActiveWindow())
            QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    void focus(QWidget *widget)
    {
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
    }

    void typeInto(TSpinEdit *field, const QString &text)
    {
        focus(field);
        editOf(field)->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        committed = strobilo::defaultLayoutSettings();
        dialog = std::make_unique<TOKBottomDlg>(committed);
    }

    void cleanup() { dialog.reset(); }

    void windowIsAFixedModelessStayOnTopDialog()
    {
        showDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Layout"));
        QCOMPARE(dialog->size(), QSize(452, 433));
        QCOMPARE(dialog->minimumSize(), QSize(452, 433));
        QCOMPARE(dialog->maximumSize(), QSize(452, 433));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!dialog->isModal());
    }

    void controlsStandAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("PaintBox1") << "PaintBox1" << "OKBottomDlg" << QRect(168, 72, 269, 269);
        QTest::newRow("OKBtn") << "OKBtn" << "OKBottomDlg" << QRect(280, 380, 75, 25);
        QTest::newRow("CancelBtn") << "CancelBtn" << "OKBottomDlg" << QRect(367, 380, 75, 25);
        QTest::newRow("RadioGroup1") << "RadioGroup1" << "OKBottomDlg" << QRect(16, 56, 137, 73);
        QTest::newRow("Panel1") << "Panel1" << "OKBottomDlg" << QRect(328, 8, 113, 41);
        QTest::newRow("SpinEdit1") << "SpinEdit1" << "Panel1" << QRect(64, 10, 41, 22);
        QTest::newRow("RadioGroup2") << "RadioGroup2" << "OKBottomDlg" << QRect(16, 136, 137, 57);
        QTest::newRow("RadioGroup3") << "RadioGroup3" << "OKBottomDlg" << QRect(16, 200, 137, 57);
        QTest::newRow("RadioGroup4") << "RadioGroup4" << "OKBottomDlg" << QRect(16, 264, 137, 89);
        QTest::newRow("SpinEdit2") << "SpinEdit2" << "" << QRect(96, 10, 41, 22);
        QTest::newRow("SpinEdit3") << "SpinEdit3" << "" << QRect(88, 10, 41, 22);
        QTest::newRow("Button1") << "Button1" << "OKBottomDlg" << QRect(168, 380, 97, 25);
        QTest::newRow("RadioGroup5") << "RadioGroup5" << "OKBottomDlg" << QRect(16, 360, 137, 57);
    }

    void controlsStandAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        auto *control = dialog->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
    }

    void unnamedPanelsHoldTheirFields()
    {
        QCOMPARE(dialog->SpinEdit2->parentWidget()->geometry(), QRect(169, 8, 144, 41));
        QCOMPARE(dialog->SpinEdit3->parentWidget()->geometry(), QRect(16, 8, 137, 41));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Zeitraffer:"));
        QCOMPARE(dialog->Label2->text(), QStringLiteral("Streifenabstand"));
        QCOMPARE(dialog->Label3->text(), QStringLiteral("Linienabstand"));
        QCOMPARE(dialog->Label2->parentWidget(), dialog->SpinEdit2->parentWidget());
        QCOMPARE(dialog->Label3->parentWidget(), dialog->SpinEdit3->parentWidget());
        QCOMPARE(std::make_pair(dialog->SpinEdit1->minValue(), dialog->SpinEdit1->maxValue()), std::make_pair(1, 100));
        QCOMPARE(std::make_pair(dialog->SpinEdit2->minValue(), dialog->SpinEdit2->maxValue()), std::make_pair(1, 25));
        QCOMPARE(std::make_pair(dialog->SpinEdit3->minValue(), dialog->SpinEdit3->maxValue()), std::make_pair(3, 50));
    }

    void tabOrderFollowsTheForm()
    {
        committed.Orientation = 1;
        showDialog();
        const QList<QWidget *> expected{dialog->OKBtn,       dialog->CancelBtn,   dialog->RadioGroup1->button(1),
                                        dialog->SpinEdit1,   dialog->RadioGroup2->button(0), dialog->RadioGroup3->button(0),
                                        dialog->RadioGroup4->button(3), dialog->SpinEdit2, dialog->SpinEdit3,
                                        dialog->Button1,     dialog->RadioGroup5->button(0)};
        focus(dialog->OKBtn);
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now == expected.at(i) || expected.at(i)->isAncestorOf(now),
                     qPrintable(QStringLiteral("tab stop %1 is %2 %3").arg(i).arg(now ? now->parentWidget()->objectName() : "none", now ? now->property("text").toString() : "")));
        }
    }

    void firstShowPresentsTheDefaults()
    {
        showDialog();
        QCOMPARE(dialog->RadioGroup1->itemIndex(), 0);
        QCOMPARE(dialog->RadioGroup2->itemIndex(), 0);
        QCOMPARE(dialog->RadioGroup3->itemIndex(), 0);
        QCOMPARE(dialog->RadioGroup4->itemIndex(), 3);
        QCOMPARE(dialog->RadioGroup5->itemIndex(), 0);
        QCOMPARE(itemTexts(dialog->RadioGroup1),
                 QStringList({"Horizontal", "Vertikal", "Bilderserie exportieren"}));
        QCOMPARE(itemTexts(dialog->RadioGroup2), QStringList({"von oben nach unten", "von unten nach oben"}));
        QCOMPARE(itemTexts(dialog->RadioGroup3), QStringList({"links", "rechts"}));
        QCOMPARE(itemTexts(dialog->RadioGroup4),
                 QStringList({"keins", "waagrechte Linien", "senkrechte Linien", "beides"}));
        QCOMPARE(itemTexts(dialog->RadioGroup5), QStringList({"256 Farben", "16,7 Millionen Farben"}));
        QCOMPARE(editOf(dialog->SpinEdit1)->text(), QStringLiteral("1"));
        QCOMPARE(editOf(dialog->SpinEdit2)->text(), QStringLiteral("3"));
        QCOMPARE(editOf(dialog->SpinEdit3)->text(), QStringLiteral("10"));
        QCOMPARE(dialog->ColorDialog1->currentColor(), QColor(Qt::white));
        QVERIFY(dialog->RadioGroup2->isEnabled());

        const strobilo::LabelBand band = strobilo::measureLabelBand();
        TLayoutSettings expected = committed;
        expected.LabelWidth = band.width;
        expected.LabelHeight = band.height;
        QCOMPARE(dialog->workingCopy(), expected);
    }

    void showClampsOutOfRangeNumbersIntoTheWorkingCopy()
    {
        committed.TimeLapse = 0;
        committed.StripGap = 40;
        showDialog();
        QCOMPARE(dialog->workingCopy().TimeLapse, 1);
        QCOMPARE(dialog->workingCopy().StripGap, 25);
        QCOMPARE(dialog->workingCopy().LineSpacing, 10);
    }

    void cancelKeepsTheCommittedCopyAndTheNextShowReloadsIt()
    {
        showDialog();
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup4->button(0)->click();
        typeInto(dialog->SpinEdit2, QStringLiteral("7"));
        QCOMPARE(dialog->workingCopy().StripGap, 7);
        QCOMPARE(dialog->workingCopy().Orientation, 1);

        const TLayoutSettings before = committed;
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed, before);
        QCOMPARE(committed.LabelWidth, 0);

        showDialog();
        QCOMPARE(dialog->RadioGroup1->itemIndex(), 0);
        QCOMPARE(dialog->RadioGroup4->itemIndex(), 3);
        QCOMPARE(editOf(dialog->SpinEdit2)->text(), QStringLiteral("3"));
        QCOMPARE(itemTexts(dialog->RadioGroup2), QStringList({"von oben nach unten", "von unten nach oben"}));
        QCOMPARE(dialog->workingCopy().StripGap, 3);
        QCOMPARE(dialog->workingCopy().Orientation, 0);
        QCOMPARE(dialog->workingCopy().Pattern, 3);
    }

    void okWithoutChangeCommitsTheMeasuredLabelSize()
    {
        showDialog();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        TLayoutSettings expected = strobilo::defaultLayoutSettings();
        expected.LabelWidth = strobilo::measureLabelBand().width;
        expected.LabelHeight = strobilo::measureLabelBand().height;
        QCOMPARE(committed, expected);
        QVERIFY(committed.LabelWidth > 0 && committed.LabelHeight > 0);
    }

    void okCommitsEveryChangedField()
    {
        showDialog();
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup2->button(1)->click();
        dialog->RadioGroup3->button(1)->click();
        dialog->RadioGroup4->button(2)->click();
        dialog->RadioGroup5->button(1)->click();
        typeInto(dialog->SpinEdit1, QStringLiteral("15"));
        typeInto(dialog->SpinEdit2, QStringLiteral("25"));
        typeInto(dialog->SpinEdit3, QStringLiteral("50"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        QCOMPARE(committed.Orientation, 1);
        QCOMPARE(committed.Sequence, 1);
        QCOMPARE(committed.StampSide, 1);
        QCOMPARE(committed.Pattern, 2);
        QCOMPARE(committed.PixelFormat, 1);
        QCOMPARE(committed.TimeLapse, 15);
        QCOMPARE(committed.StripGap, 25);
        QCOMPARE(committed.LineSpacing, 50);
        QCOMPARE(committed.BackColor, 0x00FFFFFF);
    }

    void imageSeriesGreysTheSequenceAndKeepsItsTexts()
    {
        showDialog();
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup1->button(2)->click();
        QCOMPARE(dialog->workingCopy().Orientation, 2);
        QVERIFY(!dialog->RadioGroup2->isEnabled());
        QVERIFY(dialog->RadioGroup3->isEnabled());
        QCOMPARE(itemTexts(dialog->RadioGroup2), QStringList({"von links nach rechts", "von rechts nach links"}));
        QCOMPARE(itemTexts(dialog->RadioGroup3), QStringList({"oben", "unten"}));
        dialog->RadioGroup1->button(0)->click();
        QVERIFY(dialog->RadioGroup2->isEnabled());
    }

    void imageSeriesBeforeAnyOrientationShowsTheFormTexts()
    {
        committed.Orientation = 2;
        showDialog();
        QVERIFY(!dialog->RadioGroup2->isEnabled());
        QCOMPARE(itemTexts(dialog->RadioGroup2), QStringList({"Richtung 1", "Richtung 2"}));
        QCOMPARE(itemTexts(dialog->RadioGroup3), QStringList({"links", "rechts"}));
        QVERIFY(dialog->workingCopy().LabelWidth > 0);
    }

    void switchingOrientationRenamesButKeepsTheSelection()
    {
        showDialog();
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup2->button(1)->click();
        QCOMPARE(dialog->RadioGroup2->itemText(1), QStringLiteral("von rechts nach links"));
        dialog->RadioGroup1->button(0)->click();
        QCOMPARE(dialog->RadioGroup2->itemIndex(), 1);
        QCOMPARE(dialog->RadioGroup2->itemText(1), QStringLiteral("von unten nach oben"));
        QCOMPARE(dialog->workingCopy().Sequence, 1);
    }

    void numberFieldsStoreAsTypedAndClampOnLeaving()
    {
        showDialog();
        typeInto(dialog->SpinEdit3, QString());
        QCOMPARE(dialog->workingCopy().LineSpacing, 3);
        QTest::keyClicks(dialog->SpinEdit3, QStringLiteral("7"));
        QCOMPARE(dialog->workingCopy().LineSpacing, 7);

        typeInto(dialog->SpinEdit1, QStringLiteral("250"));
        QCOMPARE(dialog->workingCopy().TimeLapse, 250);
        focus(dialog->SpinEdit2);
        QCOMPARE(editOf(dialog->SpinEdit1)->text(), QStringLiteral("100"));
        QCOMPARE(dialog->workingCopy().TimeLapse, 100);
    }

    void lineSpacingBelowOneStillPaints()
    {
        showDialog();
        typeInto(dialog->SpinEdit3, QStringLiteral("-"));
        QTest::keyClicks(dialog->SpinEdit3, QStringLiteral("0"));
        QCOMPARE(dialog->workingCopy().LineSpacing, 0);
        QImage preview = dialog->PaintBox1->grab().toImage();
        // Drawn at the field's lower bound, 3.
        QCOMPARE(preview.pixelColor(1, 3), QColor(Qt::black));
        QCOMPARE(preview.pixelColor(3, 1), QColor(Qt::black));
        QCOMPARE(preview.pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(preview.pixelColor(2, 2), QColor(Qt::white));
    }

    void okCommitsOnlyNumbersWithinTheirRanges()
    {
        showDialog();
        typeInto(dialog->SpinEdit1, QStringLiteral("250"));
        typeInto(dialog->SpinEdit3, QStringLiteral("0"));
        QCOMPARE(dialog->workingCopy().LineSpacing, 0);
        // A button pressed without taking the focus from the field.
        dialog->OKBtn->click();
        QCOMPARE(committed.TimeLapse, 100);
        QCOMPARE(committed.LineSpacing, 3);
    }

    void enterAndEscape()
    {
        showDialog();
        typeInto(dialog->SpinEdit2, QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());

        focus(dialog->RadioGroup4->button(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed.StripGap, 9);

        showDialog();
        typeInto(dialog->SpinEdit2, QStringLiteral("11"));
        focus(dialog->RadioGroup4->button(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed.StripGap, 9);

        showDialog();
        focus(dialog->CancelBtn);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    }

    void closeBoxOnlyHides()
    {
        showDialog();
        typeInto(dialog->SpinEdit2, QStringLiteral("12"));
        const TLayoutSettings before = committed;
        QVERIFY(dialog->close() || !dialog->isVisible());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed, before);
        showDialog();
        QCOMPARE(editOf(dialog->SpinEdit2)->text(), QStringLiteral("3"));
    }

    void showingAgainWhileOpenKeepsUnconfirmedChanges()
    {
        showDialog();
        typeInto(dialog->SpinEdit2, QStringLiteral("9"));
        dialog->RadioGroup3->button(1)->click();
        dialog->showOrRaise();
        QCOMPARE(editOf(dialog->SpinEdit2)->text(), QStringLiteral("9"));
        QCOMPARE(dialog->workingCopy().StripGap, 9);
        QCOMPARE(dialog->workingCopy().StampSide, 1);
    }

    void laterShowsKeepThePlaceWhereItWasLeft()
    {
        showDialog();
        dialog->move(40, 30);
        const QPoint left = dialog->pos();
        dialog->CancelBtn->click();
        showDialog();
        QCOMPARE(dialog->pos(), left);
    }

    void colourChoiceStoresRgbAsBgrAndRepaints()
    {
        showDialog();
        QColor openedAt;
        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
            chooser->accept();
        });
        dialog->Button1->click();
        QCOMPARE(openedAt, QColor(Qt::white));
        QCOMPARE(dialog->workingCopy().BackColor, 0x00563412);
        QCOMPARE(dialog->PaintBox1->grab().toImage().pixelColor(5, 5), QColor(0x12, 0x34, 0x56));

        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            chooser->setCurrentColor(QColor(Qt::yellow));
            chooser->reject();
        });
        dialog->Button1->click();
        QCOMPARE(openedAt, QColor(0x12, 0x34, 0x56));
        QCOMPARE(dialog->workingCopy().BackColor, 0x00563412);

        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            chooser->reject();
        });
        dialog->Button1->click();
        QCOMPARE(openedAt, QColor(0x12, 0x34, 0x56));
        QCOMPARE(committed.BackColor, 0x00FFFFFF);
    }

    void colourChooserStartsAtTheCommittedColour()
    {
        committed.BackColor = 0x000080FF;
        showDialog();
        QCOMPARE(dialog->ColorDialog1->currentColor(), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(strobilo::colorRefFromColor(QColor(0xFF, 0x80, 0x00)), 0x000080FF);
    }
};

QTEST_MAIN(LayoutDialogTest)
#include "layout_dialog_test.moc"
