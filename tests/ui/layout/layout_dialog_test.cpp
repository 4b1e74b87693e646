/*
 * Drives the layout dialog through its real widgets and checks geometry, texts, enabling, keyboard
 * handling, colour choice and preview repaints. init() puts the defaults into committed and builds
 * a fresh dialog whose settingsCommitted signal writes back into that copy, so the fixture plays
 * the part of the main window. showDialog() hands the copy over; clicks and typeInto() then change
 * the dialog's working copy, and comparing the two tells an edit from a commit. Settings for the
 * first show must be in committed before showDialog() is called. Preview tests compare a screen
 * grab with a fresh rendering.
 */
#include "core/strip/LabelText.h"
#include "ui/layout/ColorRef.h"
#include "core/strip/StripComposer.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/layout/NumberField.h"
#include "ui/layout/RadioGroup.h"

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using strobilo::LayoutDialog;
using strobilo::LayoutSettings;
using strobilo::RadioGroup;
using strobilo::NumberField;

namespace {

// Reads the texts from the live buttons, since the dialog renames the items of some groups when
// the orientation changes.
QStringList itemTexts(const RadioGroup *group)
{
    QStringList texts;
    for (int i = 0; i < group->count(); ++i)
        texts << group->itemText(i);
    return texts;
}

// The number field is a composite widget; its visible text sits in a line edit somewhere below it.
// Tests read that text apart from the working copy, because the two can differ while the user is
// typing.
QLineEdit *editOf(NumberField *field)
{
    return field->findChild<QLineEdit *>();
}

// Answers the next modal colour chooser once it is open.
void whenColorChooserOpens(std::function<void(QColorDialog *)> answer)
{
    // The zero timer fires when an event loop next runs, which is the chooser's own modal loop. It
    // therefore has to be armed before the click that opens the chooser; afterwards the click
    // would block with nobody to answer. A QVERIFY that fails in here leaves the lambda, not the
    // test function.
    QTimer::singleShot(0, [answer] {
        auto *chooser = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        answer(chooser);
    });
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // As a QObject, the counter drops out of the watched widget's filters when it is destroyed, so
    // it can live on the stack of a test.
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison yields 0 or 1, so events of other types leave the count as it is.
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on; with true the widget would no longer receive its
        // paint events and the preview would stay unpainted.
        return false;
    }
};

// A widget's picture at one pixel per unit of its geometry, also on a
// high-density screen.
QImage atLogicalSize(const QImage &image, const QSize &logical)
{
    // Fast transformation picks existing pixels instead of blending neighbours, so exact colour
    // comparisons still hold after scaling. The common RGB32 format keeps two pictures from
    // differing merely in format or alpha.
    return image.scaled(logical, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The private helpers come first and are not run as tests; Qt Test calls just the private slots. A
// QVERIFY inside a helper returns from that helper alone, so the calling test goes on after the
// failure has been recorded.
class LayoutDialogTest : public QObject {
    Q_OBJECT

private:
    // Stands for the main window's settings. Tests change it directly before a show; after that
    // the settingsCommitted handler is what updates it, so an unchanged value means that nothing
    // was committed.
    LayoutSettings committed{};
    std::unique_ptr<LayoutDialog> dialog;

    // Looks a control up by object name and type. A failed lookup ends the whole run through
    // qFatal, which is why callers use the result without a null check. Renaming a control in the
    // dialog means changing the names used below.
    template <typename Widget>
    Widget *child(const char *name) const
    {
        auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Item indices used in the tests: 0 is horizontal, 1 vertical, 2 the image series and 3 the
    // overlay.
    RadioGroup *orientation() const { return child<RadioGroup>("RadioGroup1"); }
    RadioGroup *sequence() const { return child<RadioGroup>("RadioGroup2"); }
    RadioGroup *stampSide() const { return child<RadioGroup>("RadioGroup3"); }
    RadioGroup *pattern() const { return child<RadioGroup>("RadioGroup4"); }
    RadioGroup *pixelFormat() const { return child<RadioGroup>("RadioGroup5"); }
    NumberField *timeLapse() const { return child<NumberField>("SpinEdit1"); }
    NumberField *stripGap() const { return child<NumberField>("SpinEdit2"); }
    NumberField *lineSpacing() const { return child<NumberField>("SpinEdit3"); }
    QPushButton *okButton() const { return child<QPushButton>("OKBtn"); }
    QPushButton *cancelButton() const { return child<QPushButton>("CancelBtn"); }
    QPushButton *colorButton() const { return child<QPushButton>("Button1"); }
    QColorDialog *colorChooser() const { return child<QColorDialog>("ColorDialog1"); }
    QWidget *preview() const { return child<QWidget>("PaintBox1"); }
    QLabel *caption(const char *name) const { return child<QLabel>(name); }

    // What the window shows of the preview, taken from the screen rather than
    // rendered afresh.
    QImage previewOnScreen() const
    {
        // Grabs the window as it is displayed, so a preview that was never repainted shows up here
        // with its old content.
        const QImage window = dialog->screen()->grabWindow(dialog->winId()).toImage();
        const qreal scale = window.devicePixelRatio();
        const QRect box(preview()->mapTo(dialog.get(), QPoint(0, 0)), preview()->size());
        // The grab is in device pixels while widget geometry is in logical units. At a scale of 2,
        // the preview box at (168, 72) sized 269 x 269 becomes a cut at (336, 144) sized 538 x
        // 538, which is then brought back to 269 x 269.
        const QRect pixels(box.topLeft() * scale, box.size() * scale);
        return atLogicalSize(window.copy(pixels), box.size());
    }

    QImage previewRendered() const
    {
        // grab() makes the widget paint itself into a pixmap, so this is what the preview ought to
        // look like now, whatever the screen still shows.
        return atLogicalSize(preview()->grab().toImage(), preview()->size());
    }

    // "&Layout" of the main window: shows the dialog with the committed copy.
    void showDialog()
    {
        // Passes committed as it stands at this moment. While the dialog is already open the call
        // does not reload the fields, so a test that wants new values has to hide the dialog
        // first.
        dialog->showOrRaise(committed);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The headless platform does not always hand the activation back to a
        // window shown again after a hide; a desktop's window manager does.
        if (!dialog->isActiveWindow())
            QApplication::setActiveWindow(dialog.get());
        // Key events and focus checks need an active window; without this wait focusWidget() could
        // still be null when the first key is sent.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Sets the focus and waits until it has arrived. A composite such as the number field may pass
    // it to an inner widget, so focus on a descendant counts too.
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
    }

    // Replaces the field's content by real key presses. The text is first emptied and then grows
    // one character at a time, so the dialog sees the intermediate values: "250" passes through 2
    // and 25. The focus stays in the field afterwards, so clamping on leaving has not happened
    // yet. An empty text leaves the field empty.
    void typeInto(NumberField *field, const QString &text)
    {
        focus(field);
        editOf(field)->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        // Reset for each test, since a commit in one test would otherwise become the starting
        // point of the next.
        committed = strobilo::defaultLayoutSettings();
        dialog = std::make_unique<LayoutDialog>();
        // The handler does what the main window does on a commit: it takes over the full settings.
        // Nothing else connects the dialog to committed.
        connect(dialog.get(), &LayoutDialog::settingsCommitted, this,
                [this](const LayoutSettings &settings) { committed = settings; });
    }

    // Destroys the window between tests, so position, item texts and typed numbers cannot carry
    // over.
    void cleanup() { dialog.reset(); }

    void windowIsAFixedModelessStayOnTopDialog()
    {
        showDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Layout"));
        // One radio item taller than 452 x 433, for "Überlagerung".
        QCOMPARE(dialog->size(), QSize(452, 450));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(dialog->minimumSize(), QSize(452, 450));
        QCOMPARE(dialog->maximumSize(), QSize(452, 450));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!dialog->isModal());
    }

    // Where each control stands in the dialog window, as the user sees it;
    // a number field's panel is found through its field.
    void controlsStandAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("panelOfField");
        QTest::addColumn<QRect>("inWindow");
        QTest::newRow("preview") << "PaintBox1" << false << QRect(168, 72, 269, 269);
        QTest::newRow("OK") << "OKBtn" << false << QRect(280, 397, 75, 25);
        QTest::newRow("Abbrechen") << "CancelBtn" << false << QRect(367, 397, 75, 25);
        QTest::newRow("Hintergrundfarbe") << "Button1" << false << QRect(168, 397, 97, 25);
        QTest::newRow("Orientierung") << "RadioGroup1" << false << QRect(16, 56, 137, 90);
        QTest::newRow("Bildfolge") << "RadioGroup2" << false << QRect(16, 153, 137, 57);
        QTest::newRow("Zeitstempel") << "RadioGroup3" << false << QRect(16, 217, 137, 57);
        QTest::newRow("Hintergrundmuster") << "RadioGroup4" << false << QRect(16, 281, 137, 89);
        QTest::newRow("Pixelformat") << "RadioGroup5" << false << QRect(16, 377, 137, 57);
        QTest::newRow("Zeitraffer panel") << "SpinEdit1" << true << QRect(328, 8, 113, 41);
        // A panel and its field share one object name here, told apart by the flag. The field
        // begins 64 to the right of and 10 below the panel's corner: 328 + 64 = 392 and 8 + 10 =
        // 18.
        QTest::newRow("Zeitraffer field") << "SpinEdit1" << false << QRect(392, 18, 41, 22);
        QTest::newRow("Streifenabstand panel") << "SpinEdit2" << true << QRect(169, 8, 144, 41);
        QTest::newRow("Streifenabstand field") << "SpinEdit2" << false << QRect(265, 18, 41, 22);
        QTest::newRow("Linienabstand panel") << "SpinEdit3" << true << QRect(16, 8, 137, 41);
        QTest::newRow("Linienabstand field") << "SpinEdit3" << false << QRect(104, 18, 41, 22);
    }

    // Runs without showing the dialog, so the geometry has to be settled by the constructor alone.
    void controlsStandAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(bool, panelOfField);
        QFETCH(QRect, inWindow);
        QWidget *control = dialog->findChild<QWidget *>(name);
        QVERIFY(control);
        if (panelOfField)
            control = control->parentWidget();
        // mapTo() adds up the offsets of nested parents, so a field inside a panel is compared in
        // window coordinates and not in those of its panel.
        QCOMPARE(QRect(control->mapTo(dialog.get(), QPoint(0, 0)), control->size()), inWindow);
    }

    void panelsHoldTheirCaptionedFields()
    {
        QCOMPARE(caption("Label1")->text(), QStringLiteral("Zeitraffer:"));
        QCOMPARE(caption("Label2")->text(), QStringLiteral("Streifenabstand"));
        QCOMPARE(caption("Label3")->text(), QStringLiteral("Linienabstand"));
        // Sharing a parent is what lets other tests reach the panel through its field, and the
        // caption through the panel.
        QCOMPARE(caption("Label1")->parentWidget(), timeLapse()->parentWidget());
        QCOMPARE(caption("Label2")->parentWidget(), stripGap()->parentWidget());
        QCOMPARE(caption("Label3")->parentWidget(), lineSpacing()->parentWidget());
        // Comparing pairs checks both bounds at once. These are the ranges behind the clamping
        // tests: 1 to 100, 1 to 25 and 3 to 50.
        QCOMPARE(std::make_pair(timeLapse()->minValue(), timeLapse()->maxValue()), std::make_pair(1, 100));
        QCOMPARE(std::make_pair(stripGap()->minValue(), stripGap()->maxValue()), std::make_pair(1, 25));
        QCOMPARE(std::make_pair(lineSpacing()->minValue(), lineSpacing()->maxValue()), std::make_pair(3, 50));
    }

    void tabOrderFollowsTheForm()
    {
        // Vertical is chosen so that the orientation group's checked item is not its first one.
        // The expected stop is then button 1, which shows that Tab enters a group at the checked
        // item; the pattern group likewise is entered at its default, button 3.
        committed.orientation = 1;
        showDialog();
        const QList<QWidget *> expected{okButton(),       cancelButton(),   orientation()->button(1),
                                        timeLapse(),   sequence()->button(0), stampSide()->button(0),
                                        pattern()->button(3), stripGap(), lineSpacing(),
                                        colorButton(),     pixelFormat()->button(0)};
        // The walk starts on the first entry, so the loop begins at index 1 and presses Tab once
        // per further entry.
        focus(okButton());
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            // A number field may hold the focus in an inner widget, so a descendant of the
            // expected control is accepted as well.
            QVERIFY2(now == expected.at(i) || expected.at(i)->isAncestorOf(now),
                     qPrintable(QStringLiteral("tab stop %1 is %2 %3").arg(i).arg(now ? now->parentWidget()->objectName() : "none", now ? now->property("text").toString() : "")));
        }
    }

    void firstShowPresentsTheDefaults()
    {
        showDialog();
        QCOMPARE(orientation()->selectedIndex(), 0);
        QCOMPARE(sequence()->selectedIndex(), 0);
        QCOMPARE(stampSide()->selectedIndex(), 0);
        QCOMPARE(pattern()->selectedIndex(), 3);
        QCOMPARE(pixelFormat()->selectedIndex(), 0);
        QCOMPARE(itemTexts(orientation()),
                 QStringList({"Horizontal", "Vertikal", "Bilderserie exportieren", "Überlagerung"}));
        QCOMPARE(itemTexts(sequence()), QStringList({"von oben nach unten", "von unten nach oben"}));
        QCOMPARE(itemTexts(stampSide()), QStringList({"links", "rechts"}));
        QCOMPARE(itemTexts(pattern()),
                 QStringList({"keins", "waagrechte Linien", "senkrechte Linien", "beides"}));
        QCOMPARE(itemTexts(pixelFormat()), QStringList({"256 Farben", "16,7 Millionen Farben"}));
        QCOMPARE(editOf(timeLapse())->text(), QStringLiteral("1"));
        QCOMPARE(editOf(stripGap())->text(), QStringLiteral("3"));
        QCOMPARE(editOf(lineSpacing())->text(), QStringLiteral("10"));
        QCOMPARE(colorChooser()->currentColor(), QColor(Qt::white));
        QVERIFY(sequence()->isEnabled());

        // Showing the dialog fills in the measured label size in the working copy. The committed
        // defaults do not have it yet, so it is added to the expected value before the two are
        // compared.
        const strobilo::LabelBand band = strobilo::measureLabelBand();
        LayoutSettings expected = committed;
        expected.labelWidth = band.width;
        expected.labelHeight = band.height;
        QCOMPARE(dialog->workingCopy(), expected);
    }

    void showClampsOutOfRangeNumbersIntoTheWorkingCopy()
    {
        // One value lies below its range and one above: 0 becomes 1 and 40 becomes 25. The line
        // spacing of 10 lies within 3 to 50 and passes unchanged.
        committed.timeLapse = 0;
        committed.stripGap = 40;
        showDialog();
        QCOMPARE(dialog->workingCopy().timeLapse, 1);
        QCOMPARE(dialog->workingCopy().stripGap, 25);
        QCOMPARE(dialog->workingCopy().lineSpacing, 10);
    }

    void cancelKeepsTheCommittedCopyAndTheNextShowReloadsIt()
    {
        showDialog();
        orientation()->button(1)->click();
        pattern()->button(0)->click();
        typeInto(stripGap(), QStringLiteral("7"));
        // The typed 7 is in the working copy although the focus has not left the field; number
        // fields store with each key.
        QCOMPARE(dialog->workingCopy().stripGap, 7);
        QCOMPARE(dialog->workingCopy().orientation, 1);

        const LayoutSettings before = committed;
        QTest::mouseClick(cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed, before);
        // The label size was measured for the working copy at the show. Still being 0 here proves
        // that it reaches the committed settings through OK and not through merely opening the
        // dialog.
        QCOMPARE(committed.labelWidth, 0);

        showDialog();
        QCOMPARE(orientation()->selectedIndex(), 0);
        QCOMPARE(pattern()->selectedIndex(), 3);
        QCOMPARE(editOf(stripGap())->text(), QStringLiteral("3"));
        // Choosing vertical had renamed these items, so the reload has to bring back the
        // horizontal texts along with the indices.
        QCOMPARE(itemTexts(sequence()), QStringList({"von oben nach unten", "von unten nach oben"}));
        QCOMPARE(dialog->workingCopy().stripGap, 3);
        QCOMPARE(dialog->workingCopy().orientation, 0);
        QCOMPARE(dialog->workingCopy().pattern, 3);
    }

    void okWithoutChangeCommitsTheMeasuredLabelSize()
    {
        showDialog();
        QTest::mouseClick(okButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        LayoutSettings expected = strobilo::defaultLayoutSettings();
        expected.labelWidth = strobilo::measureLabelBand().width;
        expected.labelHeight = strobilo::measureLabelBand().height;
        QCOMPARE(committed, expected);
        // The comparison above would also hold if measuring gave 0 on both sides; this rules that
        // out.
        QVERIFY(committed.labelWidth > 0 && committed.labelHeight > 0);
    }

    void okCommitsEveryChangedField()
    {
        showDialog();
        orientation()->button(1)->click();
        sequence()->button(1)->click();
        stampSide()->button(1)->click();
        pattern()->button(2)->click();
        pixelFormat()->button(1)->click();
        // None of these values equals its default (1, 3 and 10), and 25 and 50 are the upper
        // bounds of their ranges, so the bounds themselves must be accepted.
        typeInto(timeLapse(), QStringLiteral("15"));
        typeInto(stripGap(), QStringLiteral("25"));
        typeInto(lineSpacing(), QStringLiteral("50"));
        QTest::mouseClick(okButton(), Qt::LeftButton);
        QCOMPARE(committed.orientation, 1);
        QCOMPARE(committed.sequence, 1);
        QCOMPARE(committed.stampSide, 1);
        QCOMPARE(committed.pattern, 2);
        QCOMPARE(committed.pixelFormat, 1);
        QCOMPARE(committed.timeLapse, 15);
        QCOMPARE(committed.stripGap, 25);
        QCOMPARE(committed.lineSpacing, 50);
        // The colour was not touched, so the commit has to carry the default white through
        // unchanged.
        QCOMPARE(committed.backColor, 0x00FFFFFF);
    }

    void imageSeriesGreysTheSequenceAndKeepsItsTexts()
    {
        showDialog();
        // Vertical comes first so that the two groups carry its texts. The image series has no
        // texts of its own and leaves those of the orientation before it, even in the greyed
        // group.
        orientation()->button(1)->click();
        orientation()->button(2)->click();
        QCOMPARE(dialog->workingCopy().orientation, 2);
        QVERIFY(!sequence()->isEnabled());
        QVERIFY(stampSide()->isEnabled());
        QCOMPARE(itemTexts(sequence()), QStringList({"von links nach rechts", "von rechts nach links"}));
        QCOMPARE(itemTexts(stampSide()), QStringList({"oben", "unten"}));
        orientation()->button(0)->click();
        QVERIFY(sequence()->isEnabled());
    }

    void overlayGreysWhatDoesNotApply()
    {
        showDialog();
        orientation()->button(1)->click();
        // Like the image series, the overlay leaves the vertical texts standing, and it greys the
        // stamp side and the pattern besides the sequence.
        orientation()->button(3)->click();
        QCOMPARE(dialog->workingCopy().orientation, 3);
        QVERIFY(!sequence()->isEnabled());
        QVERIFY(!stampSide()->isEnabled());
        QVERIFY(!pattern()->isEnabled());
        for (QWidget *stillApplies : std::initializer_list<QWidget *>{pixelFormat(), timeLapse(), stripGap(),
                                                                      lineSpacing(), colorButton()})
            QVERIFY(stillApplies->isEnabled());
        QCOMPARE(itemTexts(sequence()), QStringList({"von links nach rechts", "von rechts nach links"}));
        QCOMPARE(itemTexts(stampSide()), QStringList({"oben", "unten"}));

        // From overlay to image series the stamp side and pattern must come back while the
        // sequence stays grey, so enabling has to follow the new orientation and not simply undo
        // the previous greying.
        orientation()->button(2)->click();
        QVERIFY(!sequence()->isEnabled());
        QVERIFY(stampSide()->isEnabled());
        QVERIFY(pattern()->isEnabled());
        orientation()->button(3)->click();
        orientation()->button(0)->click();
        QVERIFY(sequence()->isEnabled() && stampSide()->isEnabled() && pattern()->isEnabled());

        orientation()->button(3)->click();
        QTest::mouseClick(okButton(), Qt::LeftButton);
        QCOMPARE(committed.orientation, 3);
        // Showing the dialog with a committed overlay has to grey the groups as well, without any
        // click on the orientation.
        showDialog();
        QCOMPARE(orientation()->selectedIndex(), 3);
        QVERIFY(!pattern()->isEnabled());
    }

    void imageSeriesBeforeAnyOrientationShowsTheFormTexts()
    {
        // Set before the first show of a fresh dialog, so neither horizontal nor vertical has
        // given the groups its texts; the sequence still carries the placeholders it was built
        // with.
        committed.orientation = 2;
        showDialog();
        QVERIFY(!sequence()->isEnabled());
        QCOMPARE(itemTexts(sequence()), QStringList({"Richtung 1", "Richtung 2"}));
        QCOMPARE(itemTexts(stampSide()), QStringList({"links", "rechts"}));
        QVERIFY(dialog->workingCopy().labelWidth > 0);
    }

    void switchingOrientationRenamesButKeepsTheSelection()
    {
        showDialog();
        // Renaming must change the texts in place: index 1 reads "von rechts nach links" here and
        // "von unten nach oben" after the switch back, and stays selected throughout.
        orientation()->button(1)->click();
        sequence()->button(1)->click();
        QCOMPARE(sequence()->itemText(1), QStringLiteral("von rechts nach links"));
        orientation()->button(0)->click();
        QCOMPARE(sequence()->selectedIndex(), 1);
        QCOMPARE(sequence()->itemText(1), QStringLiteral("von unten nach oben"));
        QCOMPARE(dialog->workingCopy().sequence, 1);
    }

    void numberFieldsStoreAsTypedAndClampOnLeaving()
    {
        showDialog();
        // An emptied field has no number to store, so the working copy gets the lower bound, 3.
        // The 7 typed next goes into the empty field and is stored as 7.
        typeInto(lineSpacing(), QString());
        QCOMPARE(dialog->workingCopy().lineSpacing, 3);
        QTest::keyClicks(lineSpacing(), QStringLiteral("7"));
        QCOMPARE(dialog->workingCopy().lineSpacing, 7);

        // 250 exceeds the limit of 100 but is stored as typed, since clamping during input would
        // disturb the user. Code reading the working copy must therefore cope with numbers outside
        // the range.
        typeInto(timeLapse(), QStringLiteral("250"));
        QCOMPARE(dialog->workingCopy().timeLapse, 250);
        // Moving the focus away triggers the clamp, which has to reach both the shown text and the
        // working copy.
        focus(stripGap());
        QCOMPARE(editOf(timeLapse())->text(), QStringLiteral("100"));
        QCOMPARE(dialog->workingCopy().timeLapse, 100);
    }

    void lineSpacingBelowOneStillPaints()
    {
        showDialog();
        // The two steps leave "-0" in the field, which is stored as 0, a spacing below the lower
        // bound that the preview has to cope with while the field is being edited.
        typeInto(lineSpacing(), QStringLiteral("-"));
        QTest::keyClicks(lineSpacing(), QStringLiteral("0"));
        QCOMPARE(dialog->workingCopy().lineSpacing, 0);
        const QImage drawn = previewRendered();
        // Drawn at the field's lower bound, 3, in the output's line colour.
        QCOMPARE(drawn.pixelColor(1, 3), QColor::fromRgb(strobilo::PatternLineColor));
        // With both line sets drawn every 3 pixels, (1, 3) lies on a row and (3, 1) on a column,
        // while (1, 1) and (2, 2) lie on neither and show the ground.
        QCOMPARE(drawn.pixelColor(3, 1), QColor::fromRgb(strobilo::PatternLineColor));
        QCOMPARE(drawn.pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(drawn.pixelColor(2, 2), QColor(Qt::white));
    }

    void okCommitsOnlyNumbersWithinTheirRanges()
    {
        showDialog();
        typeInto(timeLapse(), QStringLiteral("250"));
        // Moving on to this field clamps the time lapse from 250 to 100. The line spacing keeps
        // the focus, so its 0 is still in the working copy when OK is pressed.
        typeInto(lineSpacing(), QStringLiteral("0"));
        QCOMPARE(dialog->workingCopy().lineSpacing, 0);
        // A button pressed without taking the focus from the field.
        okButton()->click();
        QCOMPARE(committed.timeLapse, 100);
        QCOMPARE(committed.lineSpacing, 3);
    }

    void enterAndEscape()
    {
        showDialog();
        typeInto(stripGap(), QStringLiteral("9"));
        // In a number field Return and Escape must not close the dialog, so a user who finishes a
        // number with Return does not commit by accident.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());

        // From a radio button the same keys act on the dialog: Return commits the 9 typed before,
        // and Escape further down discards the 11.
        focus(pattern()->button(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed.stripGap, 9);

        showDialog();
        typeInto(stripGap(), QStringLiteral("11"));
        focus(pattern()->button(3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed.stripGap, 9);

        showDialog();
        // Return on a focused Cancel button has to press that button and hide the dialog.
        focus(cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    }

    void closeBoxOnlyHides()
    {
        showDialog();
        typeInto(stripGap(), QStringLiteral("12"));
        const LayoutSettings before = committed;
        // close() reports false when the close event is refused, which also happens if a dialog
        // merely hides itself in response. Either answer is accepted as long as the window is
        // gone.
        QVERIFY(dialog->close() || !dialog->isVisible());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(committed, before);
        showDialog();
        // The 12 was discarded, so the next show starts again from the committed 3.
        QCOMPARE(editOf(stripGap())->text(), QStringLiteral("3"));
    }

    void showingAgainWhileOpenKeepsUnconfirmedChanges()
    {
        showDialog();
        typeInto(stripGap(), QStringLiteral("9"));
        stampSide()->button(1)->click();
        // A second request from the main window meets an open dialog. It must not reload the
        // fields, or the typed 9 and the chosen stamp side would be lost.
        dialog->showOrRaise(committed);
        QCOMPARE(editOf(stripGap())->text(), QStringLiteral("9"));
        QCOMPARE(dialog->workingCopy().stripGap, 9);
        QCOMPARE(dialog->workingCopy().stampSide, 1);
    }

    void laterShowsKeepThePlaceWhereItWasLeft()
    {
        showDialog();
        dialog->move(40, 30);
        // Read back instead of assuming (40, 30), because the window system may place the window
        // differently.
        const QPoint left = dialog->pos();
        cancelButton()->click();
        showDialog();
        QCOMPARE(dialog->pos(), left);
    }

    void colourChoiceStoresRgbAsBgrAndRepaints()
    {
        showDialog();
        QColor openedAt;
        // The lambda writes to openedAt by reference. That works because it has run by the time
        // click() returns, which the comparison below relies on too.
        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
            chooser->accept();
        });
        colorButton()->click();
        QCOMPARE(openedAt, QColor(Qt::white));
        // The stored number has red in its lowest byte: red 0x12, green 0x34 and blue 0x56 give
        // 0x00563412.
        QCOMPARE(dialog->workingCopy().backColor, 0x00563412);
        // As in the output, the colour lies behind the labels; the ground stays white.
        const QImage shown = previewRendered();
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::white));
        // Looks for a single pixel of the chosen colour anywhere, so the check does not depend on
        // font metrics or on where the labels lie.
        bool labelBoxShown = false;
        for (int y = 0; y < shown.height() && !labelBoxShown; ++y)
            for (int x = 0; x < shown.width() && !labelBoxShown; ++x)
                labelBoxShown = shown.pixelColor(x, y) == QColor(0x12, 0x34, 0x56);
        QVERIFY(labelBoxShown);

        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            // Yellow is selected and then rejected, so the working copy must keep its former
            // colour although the chooser's current colour had changed.
            chooser->setCurrentColor(QColor(Qt::yellow));
            chooser->reject();
        });
        colorButton()->click();
        QCOMPARE(openedAt, QColor(0x12, 0x34, 0x56));
        QCOMPARE(dialog->workingCopy().backColor, 0x00563412);

        // Opened a third time to show that the rejected yellow is not remembered: the chooser
        // starts at the working copy's colour again.
        whenColorChooserOpens([&](QColorDialog *chooser) {
            openedAt = chooser->currentColor();
            chooser->reject();
        });
        colorButton()->click();
        QCOMPARE(openedAt, QColor(0x12, 0x34, 0x56));
        QCOMPARE(committed.backColor, 0x00FFFFFF);
    }

    void everyChangeRedrawsThePreviewOnScreen_data()
    {
        // A row holds an action instead of a value. Qt Test collects the rows before init() runs,
        // when no dialog exists yet, so an action gets the fixture as an argument and looks up its
        // controls when it is called.
        QTest::addColumn<std::function<void(LayoutDialogTest *)>>("change");
        using Change = std::function<void(LayoutDialogTest *)>;
        QTest::newRow("Vertikal") << Change([](LayoutDialogTest *t) { t->orientation()->button(1)->click(); });
        QTest::newRow("Bilderserie") << Change([](LayoutDialogTest *t) { t->orientation()->button(2)->click(); });
        QTest::newRow("Überlagerung") << Change([](LayoutDialogTest *t) { t->orientation()->button(3)->click(); });
        QTest::newRow("Bildfolge") << Change([](LayoutDialogTest *t) { t->sequence()->button(1)->click(); });
        QTest::newRow("Zeitstempel") << Change([](LayoutDialogTest *t) { t->stampSide()->button(1)->click(); });
        QTest::newRow("Hintergrundmuster") << Change([](LayoutDialogTest *t) { t->pattern()->button(1)->click(); });
        QTest::newRow("Zeitraffer") << Change([](LayoutDialogTest *t) { t->typeInto(t->timeLapse(), "15"); });
        QTest::newRow("Streifenabstand") << Change([](LayoutDialogTest *t) { t->typeInto(t->stripGap(), "20"); });
        QTest::newRow("Linienabstand") << Change([](LayoutDialogTest *t) { t->typeInto(t->lineSpacing(), "4"); });
        QTest::newRow("Hintergrundfarbe") << Change([](LayoutDialogTest *t) {
            whenColorChooserOpens([](QColorDialog *chooser) {
                chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
                chooser->accept();
            });
            t->colorButton()->click();
        });
    }

    void everyChangeRedrawsThePreviewOnScreen()
    {
        QFETCH(std::function<void(LayoutDialogTest *)>, change);
        showDialog();
        // Waits until the screen has caught up with the first show. Otherwise a late first paint
        // could be taken for the effect of the change.
        QTRY_COMPARE(previewOnScreen(), previewRendered());
        const QImage before = previewOnScreen();
        PaintCounter counter(preview());

        change(this);
        // Checked before previewRendered() is called again, because its grab paints the widget too
        // and would raise the count by itself.
        QTRY_VERIFY(counter.paints > 0);
        QTRY_COMPARE(previewOnScreen(), previewRendered());
        // A repaint alone is not enough; the picture must differ from the earlier one, so the
        // values in the table have to lead to a visible change.
        QVERIFY(previewOnScreen() != before);
    }

    // Every item of every radio group sits inside its group's frame and below
    // its caption, with room for its indicator and its whole text; captions
    // and button texts fit likewise. Run at QT_SCALE_FACTOR 1 and 2.
    void everythingSitsInsideItsFrame_data()
    {
        // Both orientations are laid out because the sequence and stamp side groups carry
        // different texts in each, and the longest text decides whether it fits.
        QTest::addColumn<int>("shownOrientation");
        QTest::newRow("Horizontal texts") << 0;
        QTest::newRow("Vertikal texts") << 1;
    }

    void everythingSitsInsideItsFrame()
    {
        QFETCH(int, shownOrientation);
        committed.orientation = shownOrientation;
        showDialog();
        for (RadioGroup *group : {orientation(), sequence(), stampSide(), pattern(), pixelFormat()}) {
            // The style computes its rectangles from this option, so title, alignment and
            // sub-controls have to match the group; without the title, for instance, there would
            // be no caption to keep clear of.
            QStyleOptionGroupBox frame;
            frame.initFrom(group);
            frame.text = group->title();
            frame.textAlignment = group->alignment();
            frame.lineWidth = 1;
            frame.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QStyle *style = group->style();
            const QRect inside = style->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxContents, group);
            const QRect caption = style->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, group);
            // Starts as a null rectangle, which intersects nothing, so the first item passes the
            // overlap check.
            QRect previous;
            for (int i = 0; i < group->count(); ++i) {
                QRadioButton *item = group->button(i);
                const QString where = group->title() + QLatin1String(": ") + item->text();
                QVERIFY2(inside.contains(item->geometry()), qPrintable(where + QLatin1String(" leaves the frame")));
                QVERIFY2(item->geometry().top() > caption.bottom(), qPrintable(where + QLatin1String(" under the caption")));
                QVERIFY2(!item->geometry().intersects(previous), qPrintable(where + QLatin1String(" overlaps")));
                previous = item->geometry();

                QStyleOptionButton option;
                option.initFrom(item);
                option.text = item->text();
                const QRect indicator = style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
                const QRect text = style->subElementRect(QStyle::SE_RadioButtonContents, &option, item);
                QVERIFY2(item->rect().contains(indicator), qPrintable(where + QLatin1String(": indicator cut")));
                QVERIFY2(item->rect().contains(text), qPrintable(where + QLatin1String(": text cut")));
                // Strictly less, so at least one pixel stays free beside the text.
                QVERIFY2(item->fontMetrics().horizontalAdvance(item->text()) < text.width(),
                         qPrintable(where + QLatin1String(": text too wide")));
                QVERIFY2(item->fontMetrics().height() <= text.height(), qPrintable(where + QLatin1String(": text too high")));
            }
        }
        for (NumberField *field : {timeLapse(), stripGap(), lineSpacing()}) {
            const QWidget *panel = field->parentWidget();
            const QLabel *label = panel->findChild<QLabel *>();
            QVERIFY2(panel->contentsRect().contains(label->geometry()), qPrintable(label->text()));
            QVERIFY2(panel->contentsRect().contains(field->geometry()), qPrintable(label->text()));
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
            // right() is the last column the caption covers, so a smaller value than the field's
            // left edge means they share no column.
            QVERIFY2(label->geometry().right() < field->geometry().left(), qPrintable(label->text()));
        }
        for (QPushButton *button : {okButton(), cancelButton(), colorButton()}) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect text = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= text.width(), qPrintable(button->text()));
        }
    }

    void colourChooserStartsAtTheCommittedColour()
    {
        // The reverse direction of the colour mapping: the low byte 0xFF is red, 0x80 green and
        // the high byte 0x00 blue, which makes QColor(0xFF, 0x80, 0x00). Converting that colour
        // back must give the same number.
        committed.backColor = 0x000080FF;
        showDialog();
        QCOMPARE(colorChooser()->currentColor(), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(strobilo::colorRefFromColor(QColor(0xFF, 0x80, 0x00)), 0x000080FF);
    }
};

// The test class with its Q_OBJECT macro is declared in a source file, so the moc output has to be
// included below for its meta-object code to be built.
QTEST_MAIN(LayoutDialogTest)
#include "layout_dialog_test.moc"
