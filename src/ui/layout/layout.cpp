/*
 * Runs the layout dialog on a working copy of the settings. Each show copies the committed
 * settings into it and fills the controls; from then on each control's handler writes its own
 * value to the copy and repaints, which leads through PaintBox1 back to Paint. OK clamps the
 * numbers and copies the result to the committed settings, while every other way out merely hides
 * the dialog. Paint also writes: it puts the label band measured by the preview into the working
 * copy.
 */
#include "ui/layout/layout.h"

#include "resources/Resources.h"
#include "ui/layout/ColorRef.h"
#include "core/LabelText.h"
#include "ui/layout/LayoutPreview.h"
#include "ui/layout/PaintBox.h"
#include "ui/layout/RadioGroup.h"
#include "ui/layout/SpinEdit.h"

#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

using namespace strobilo;

namespace {

QFrame *createPanel(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

QLabel *createLabel(QWidget *parent, const QString &caption, const QPoint &place)
{
    auto *label = new QLabel(caption, parent);
    label->move(place);
    // No layout manages these controls, so the label takes the size of its caption here, measured
    // in the font inherited from the dialog.
    label->adjustSize();
    return label;
}

TSpinEdit *createSpinEdit(QWidget *parent, SettingRange range, std::int32_t value, const QPoint &place)
{
    auto *field = new TSpinEdit(range.min, range.max, parent);
    field->setGeometry(QRect(place, QSize(41, 22)));
    field->setValue(value);
    return field;
}

QPushButton *createButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

TRadioGroup *createRadioGroup(QWidget *parent, const QString &caption, const QStringList &items, const QRect &geometry)
{
    auto *group = new TRadioGroup(caption, items, parent);
    group->setGeometry(geometry);
    return group;
}

}  // namespace

TOKBottomDlg::TOKBottomDlg(TLayoutSettings &committed, QWidget *parent)
    : QDialog(parent), Committed(committed), Working(committed)
{
    ensureResourcesLoaded();
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("Layout"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // Other windows stay usable while the dialog is open.
    setModal(false);
    // The shipped face runs wider than the narrow 11-pixel face the places and
    // sizes of the controls were made for; condensed, every caption fits.
    QFont dialogFont(dialogFontFamily());
    dialogFont.setPixelSize(11);
    dialogFont.setStretch(80);
    // Must come before createControls, since createLabel measures each caption in this font.
    setFont(dialogFont);
    setFixedSize(452, 433);

    // The order matters: the tab chain and the connections need the controls to exist, and the
    // starting values are set while no handler is connected, so none of them writes to Working or
    // repaints.
    createControls();
    setTabOrderAsDesigned();
    connectHandlers();
}

void TOKBottomDlg::createControls()
{
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setGeometry(168, 72, TLayoutPreview::Size, TLayoutPreview::Size);

    OKBtn = createButton(this, QStringLiteral("OK"), QRect(280, 380, 75, 25));
    // Enter presses OK unless another push button has the focus.
    OKBtn->setDefault(true);
    CancelBtn = createButton(this, QStringLiteral("Abbrechen"), QRect(367, 380, 75, 25));

    // The position of an item is the number stored in the settings: FormShow and storeShownValues
    // pass the indices through unchanged, and SetDirections switches on them. Reordering the
    // captions of a group would therefore change the meaning of settings already committed.
    RadioGroup1 = createRadioGroup(this, QStringLiteral("Orientierung"),
                                   {QStringLiteral("Horizontal"), QStringLiteral("Vertikal"),
                                    QStringLiteral("Bilderserie exportieren")},
                                   QRect(16, 56, 137, 73));
    RadioGroup1->setItemIndex(0);

    Panel1 = createPanel(this, QRect(328, 8, 113, 41));
    // Places inside a panel count from the panel's own corner, not the dialog's.
    Label1 = createLabel(Panel1, QStringLiteral("Zeitraffer:"), QPoint(12, 14));
    SpinEdit1 = createSpinEdit(Panel1, TimeLapseRange, 1, QPoint(64, 10));

    RadioGroup2 = createRadioGroup(this, QStringLiteral("Bildfolge"),
                                   {QStringLiteral("Richtung 1"), QStringLiteral("Richtung 2")},
                                   QRect(16, 136, 137, 57));
    RadioGroup2->setItemIndex(0);
    RadioGroup3 = createRadioGroup(this, QStringLiteral("Zeitstempel"),
                                   {QStringLiteral("links"), QStringLiteral("rechts")}, QRect(16, 200, 137, 57));
    RadioGroup3->setItemIndex(0);
    RadioGroup4 = createRadioGroup(this, QStringLiteral("Hintergrundmuster"),
                                   {QStringLiteral("keins"), QStringLiteral("waagrechte Linien"),
                                    QStringLiteral("senkrechte Linien"), QStringLiteral("beides")},
                                   QRect(16, 264, 137, 89));
    // The index doubles as two bits, as LayoutPreview::paintPattern reads it: 1 for horizontal
    // lines, 2 for vertical ones, so 3 draws both.
    RadioGroup4->setItemIndex(3);

    StripGapPanel = createPanel(this, QRect(169, 8, 144, 41));
    Label2 = createLabel(StripGapPanel, QStringLiteral("Streifenabstand"), QPoint(12, 14));
    SpinEdit2 = createSpinEdit(StripGapPanel, StripGapRange, 3, QPoint(96, 10));

    LineSpacingPanel = createPanel(this, QRect(16, 8, 137, 41));
    Label3 = createLabel(LineSpacingPanel, QStringLiteral("Linienabstand"), QPoint(12, 14));
    SpinEdit3 = createSpinEdit(LineSpacingPanel, LineSpacingRange, 10, QPoint(88, 10));

    Button1 = createButton(this, QStringLiteral("Hintergrundfarbe"), QRect(168, 380, 97, 25));
    RadioGroup5 = createRadioGroup(this, QStringLiteral("Pixelformat"),
                                   {QStringLiteral("256 Farben"), QStringLiteral("16,7 Millionen Farben")},
                                   QRect(16, 360, 137, 57));

    // One chooser serves the dialog for its whole life, so FormShow and Button1Click can preset
    // its colour before it opens.
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setWindowTitle(QStringLiteral("Farbe"));

    const std::pair<QObject *, const char *> names[] = {
        {PaintBox1, "PaintBox1"},     {OKBtn, "OKBtn"},           {CancelBtn, "CancelBtn"},
        {RadioGroup1, "RadioGroup1"}, {Panel1, "Panel1"},         {Label1, "Label1"},
        {SpinEdit1, "SpinEdit1"},     {RadioGroup2, "RadioGroup2"}, {RadioGroup3, "RadioGroup3"},
        {RadioGroup4, "RadioGroup4"}, {Label2, "Label2"},         {SpinEdit2, "SpinEdit2"},
        {Label3, "Label3"},           {SpinEdit3, "SpinEdit3"},   {Button1, "Button1"},
        {RadioGroup5, "RadioGroup5"}, {ColorDialog1, "ColorDialog1"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
}

// Tab order of the form: OK, Abbrechen, Orientierung, Zeitraffer, Bildfolge,
// Zeitstempel, Hintergrundmuster, Streifenabstand, Linienabstand,
// Hintergrundfarbe, Pixelformat.
void TOKBottomDlg::setTabOrderAsDesigned()
{
    QList<QWidget *> chain{OKBtn, CancelBtn};
    const auto appendGroup = [&chain](TRadioGroup *group) {
        // A group enters the chain button by button, in index order.
        for (int i = 0; i < group->count(); ++i)
            chain.append(group->button(i));
    };
    appendGroup(RadioGroup1);
    chain.append(SpinEdit1);
    appendGroup(RadioGroup2);
    appendGroup(RadioGroup3);
    appendGroup(RadioGroup4);
    chain.append(SpinEdit2);
    chain.append(SpinEdit3);
    chain.append(Button1);
    appendGroup(RadioGroup5);
    // Each call places the second widget directly behind the first, so the pairs have to be linked
    // from front to back for the whole chain to hold.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void TOKBottomDlg::connectHandlers()
{
    // The canvas lives only as long as the paint event, so Paint has to run during the emit; a
    // queued connection would come too late.
    connect(PaintBox1, &TPaintBox::OnPaint, this, &TOKBottomDlg::Paint);
    connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg::CancelBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TOKBottomDlg::Button1Click);
    connect(RadioGroup1, &TRadioGroup::Click, this, &TOKBottomDlg::RadioGroup1Click);
    connect(RadioGroup2, &TRadioGroup::Click, this, &TOKBottomDlg::RadioGroup2Click);
    connect(RadioGroup3, &TRadioGroup::Click, this, &TOKBottomDlg::RadioGroup3Click);
    connect(RadioGroup4, &TRadioGroup::Click, this, &TOKBottomDlg::RadioGroup4Click);
    connect(RadioGroup5, &TRadioGroup::Click, this, &TOKBottomDlg::RadioGroup5Click);
    connect(SpinEdit1, &TSpinEdit::Change, this, &TOKBottomDlg::SpinEdit1Change);
    connect(SpinEdit2, &TSpinEdit::Change, this, &TOKBottomDlg::SpinEdit2Change);
    connect(SpinEdit3, &TSpinEdit::Change, this, &TOKBottomDlg::SpinEdit3Change);
}

void TOKBottomDlg::showOrRaise()
{
    // A dialog already open is only brought to the front; FormShow does not run again, so choices
    // not yet confirmed survive.
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TOKBottomDlg::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; reloading the settings then would throw away unconfirmed changes.
    if (!event->spontaneous()) {
        FormShow();
        if (!shownBefore)
            centreOnScreen();
        shownBefore = true;
    }
    QDialog::showEvent(event);
}

// Only the first show centres the dialog; a move marks the place as chosen,
// so later shows keep wherever the user left it.
void TOKBottomDlg::centreOnScreen()
{
    // With several screens the dialog appears on the one its parent is on.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The dialog is 452 by 433, so its corner goes 226 left of the centre and 216 above it: an
    // area of 1920 by 1040 at the origin has its centre at (959, 519) and puts the corner at (733,
    // 303). The title bar is not counted.
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void TOKBottomDlg::FormShow()
{
    // Overwrites whatever a cancelled session left in the working copy.
    copyLayoutSettings(Committed, Working);
    // Setting a control can run its handler, which writes to Working, so the values are taken from
    // a copy that no handler touches.
    const TLayoutSettings loaded = Working;
    RadioGroup1->setItemIndex(loaded.Orientation);
    RadioGroup2->setItemIndex(loaded.Sequence);
    RadioGroup3->setItemIndex(loaded.StampSide);
    RadioGroup4->setItemIndex(loaded.Pattern);
    RadioGroup5->setItemIndex(loaded.PixelFormat);
    SpinEdit1->setValue(loaded.TimeLapse);
    SpinEdit2->setValue(loaded.StripGap);
    SpinEdit3->setValue(loaded.LineSpacing);
    ColorDialog1->setCurrentColor(colorFromColorRef(loaded.BackColor));
    // Called here as well because an orientation equal to the one already shown need not run
    // RadioGroup1Click, and the captions would then not be set.
    SetDirections();
    storeShownValues();
}

// A committed value the controls cannot show (a number out of range already
// shown as its bound, an index beyond the items) runs no handler; the working
// copy still takes what the controls show, so "OK" never commits it.
void TOKBottomDlg::storeShownValues()
{
    Working.Orientation = RadioGroup1->itemIndex();
    Working.Sequence = RadioGroup2->itemIndex();
    Working.StampSide = RadioGroup3->itemIndex();
    Working.Pattern = RadioGroup4->itemIndex();
    Working.PixelFormat = RadioGroup5->itemIndex();
    Working.TimeLapse = SpinEdit1->value();
    Working.StripGap = SpinEdit2->value();
    Working.LineSpacing = SpinEdit3->value();
}

void TOKBottomDlg::SetDirections()
{
    // Horizontal strips lie one below the other, so their sequence runs up or down and the stamp
    // sits left or right; for vertical strips both pairs are turned by 90 degrees.
    switch (RadioGroup1->itemIndex()) {
    case 0:
        RadioGroup2->setEnabled(true);
        RadioGroup2->setItemText(0, QStringLiteral("von oben nach unten"));
        RadioGroup2->setItemText(1, QStringLiteral("von unten nach oben"));
        RadioGroup3->setItemText(0, QStringLiteral("links"));
        RadioGroup3->setItemText(1, QStringLiteral("rechts"));
        break;
    case 1:
        RadioGroup2->setEnabled(true);
        RadioGroup2->setItemText(0, QStringLiteral("von links nach rechts"));
        RadioGroup2->setItemText(1, QStringLiteral("von rechts nach links"));
        RadioGroup3->setItemText(0, QStringLiteral("oben"));
        RadioGroup3->setItemText(1, QStringLiteral("unten"));
        break;
    case 2:
        // The sequence is only greyed; its index and captions stay for a return to strips.
        RadioGroup2->setEnabled(false);
        break;
    default:
        break;
    }
}

void TOKBottomDlg::RadioGroup1Click()
{
    Working.Orientation = RadioGroup1->itemIndex();
    // Before the repaint, so that the new captions appear together with the new preview.
    SetDirections();
    // Repainting the dialog includes its children, so PaintBox1 emits OnPaint and the sketch is
    // redrawn at once, not at the next pass of the event loop.
    repaint();
}

void TOKBottomDlg::RadioGroup2Click()
{
    Working.Sequence = RadioGroup2->itemIndex();
    repaint();
}

void TOKBottomDlg::RadioGroup3Click()
{
    Working.StampSide = RadioGroup3->itemIndex();
    repaint();
}

void TOKBottomDlg::RadioGroup4Click()
{
    Working.Pattern = RadioGroup4->itemIndex();
    repaint();
}

void TOKBottomDlg::RadioGroup5Click()
{
    // Paint passes no pixel format to the preview, so this choice shows only in the group itself.
    Working.PixelFormat = RadioGroup5->itemIndex();
    repaint();
}

void TOKBottomDlg::SpinEdit1Change()
{
    // A number still being typed goes in as it stands, even outside its range; OKBtnClick corrects
    // it before anything is committed.
    Working.TimeLapse = SpinEdit1->value();
    repaint();
}

void TOKBottomDlg::SpinEdit2Change()
{
    Working.StripGap = SpinEdit2->value();
    repaint();
}

void TOKBottomDlg::SpinEdit3Change()
{
    Working.LineSpacing = SpinEdit3->value();
    repaint();
}

// The chooser opens at the colour last confirmed; a dismissed choice is
// forgotten, and the dialog repaints either way.
void TOKBottomDlg::Button1Click()
{
    if (ColorDialog1->exec() == QDialog::Accepted)
        Working.BackColor = colorRefFromColor(ColorDialog1->selectedColor());
    else
        ColorDialog1->setCurrentColor(colorFromColorRef(Working.BackColor));
    repaint();
}

// A number typed into a field that still has the focus (the button may have
// been pressed without taking it) is brought into its range before it is
// committed: every reader of the settings relies on the ranges.
void TOKBottomDlg::OKBtnClick()
{
    SpinEdit1->clampToRange();
    SpinEdit2->clampToRange();
    SpinEdit3->clampToRange();
    // Copied only after the clamps, because a corrected number reaches Working through the Change
    // handler of its field.
    copyLayoutSettings(Working, Committed);
    hide();
}

void TOKBottomDlg::CancelBtnClick()
{
    // The working copy keeps the abandoned changes until the next show replaces them.
    hide();
}

void TOKBottomDlg::reject()
{
    // QDialog calls reject for Escape and for the window's close button, so both end like
    // Abbrechen. The base method is not called, so neither rejected nor finished is emitted.
    CancelBtnClick();
}

void TOKBottomDlg::Paint(QPainter &canvas)
{
    PreviewInput input;
    // The group indices are read from the controls themselves, the colour and the numbers from the
    // working copy.
    input.orientation = RadioGroup1->itemIndex();
    input.sequence = RadioGroup2->itemIndex();
    input.stampSide = RadioGroup3->itemIndex();
    input.pattern = RadioGroup4->itemIndex();
    input.backColor = Working.BackColor;
    input.lineSpacing = Working.LineSpacing;
    input.stripGap = Working.StripGap;
    input.timeLapse = Working.TimeLapse;
    input.dialogClientSize = size();
    // Unlike size(), frameGeometry() includes the title bar and the window border.
    input.dialogOuterSize = frameGeometry().size();
    const LabelBand label = TLayoutPreview::paint(canvas, input);
    // The band is known only once the preview has measured it, so the working copy carries the
    // sizes found by the latest paint.
    Working.LabelWidth = label.width;
    Working.LabelHeight = label.height;
}

void TOKBottomDlg::RotatedTextOut(QPainter &canvas, int x, int y, int angle, const QString &text)
{
    drawRotatedLabel(canvas, x, y, angle, text);
}
