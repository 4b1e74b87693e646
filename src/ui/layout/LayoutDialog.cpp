#include "ui/layout/LayoutDialog.h"

#include "core/strip/LabelText.h"
#include "resources/Resources.h"
#include "ui/layout/ColorRef.h"
#include "ui/layout/LayoutPreview.h"
#include "ui/layout/NumberField.h"
#include "ui/layout/RadioGroup.h"
#include "ui/layout/SensitivityPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

namespace strobilo {

namespace {

QFrame *createPanel(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

// A captioned number field on a raised panel of its own.
NumberField *createNumberPanel(QWidget *parent, const QRect &panelGeometry, const QString &caption,
                               const QPoint &captionPlace, SettingRange range, const QPoint &fieldPlace)
{
    QFrame *panel = createPanel(parent, panelGeometry);
    auto *label = new QLabel(caption, panel);
    label->move(captionPlace);
    label->adjustSize();
    auto *field = new NumberField(range.min, range.max, panel);
    field->setGeometry(QRect(fieldPlace, QSize(41, 22)));
    return field;
}

QPushButton *createButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

RadioGroup *createRadioGroup(QWidget *parent, const QString &caption, const QStringList &items, const QRect &geometry)
{
    auto *group = new RadioGroup(caption, items, parent);
    group->setGeometry(geometry);
    return group;
}

}  // namespace

LayoutDialog::SettingControl::SettingControl(RadioGroup *choice, std::int32_t LayoutSettings::*setting)
    : setting(setting), choice_(choice)
{
}

LayoutDialog::SettingControl::SettingControl(NumberField *number, std::int32_t LayoutSettings::*setting)
    : setting(setting), number_(number)
{
}

QWidget *LayoutDialog::SettingControl::widget() const
{
    return choice_ ? static_cast<QWidget *>(choice_) : number_;
}

std::int32_t LayoutDialog::SettingControl::shownValue() const
{
    return choice_ ? choice_->selectedIndex() : number_->value();
}

void LayoutDialog::SettingControl::show(std::int32_t value) const
{
    if (choice_)
        choice_->setSelectedIndex(value);
    else
        number_->setValue(value);
}

LayoutDialog::LayoutDialog(QWidget *parent) : QDialog(parent)
{
    ensureResourcesLoaded();
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("Layout"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    // The shipped face runs wider than the narrow 11-pixel face the places and
    // sizes of the controls were made for; condensed, every caption fits.
    QFont dialogFont(dialogFontFamily());
    dialogFont.setPixelSize(11);
    dialogFont.setStretch(80);
    setFont(dialogFont);
    setFixedSize(452, 433 + OverlayItemHeight);

    createControls();
    setTabOrder();
    connectControls();
}

// "Orientierung" has one item more than the other places were made for
// ("Überlagerung"); everything below it moves down by that item's height.
void LayoutDialog::createControls()
{
    constexpr int below = OverlayItemHeight;
    preview_ = new LayoutPreview(this);
    preview_->move(168, 72);

    okButton_ = createButton(this, QStringLiteral("OK"), QRect(280, 380 + below, 75, 25));
    okButton_->setDefault(true);
    cancelButton_ = createButton(this, QStringLiteral("Abbrechen"), QRect(367, 380 + below, 75, 25));

    orientationGroup_ = createRadioGroup(this, QStringLiteral("Orientierung"),
                                         {QStringLiteral("Horizontal"), QStringLiteral("Vertikal"),
                                          QStringLiteral("Bilderserie exportieren"), QStringLiteral("Überlagerung")},
                                         QRect(16, 56, 137, 73 + below));
    timeLapseField_ = createNumberPanel(this, QRect(328, 8, 113, 41), QStringLiteral("Zeitraffer:"), QPoint(12, 14),
                                        TimeLapseRange, QPoint(64, 10));
    sequenceGroup_ = createRadioGroup(this, QStringLiteral("Bildfolge"),
                                      {QStringLiteral("Richtung 1"), QStringLiteral("Richtung 2")},
                                      QRect(16, 136 + below, 137, 57));
    stampSideGroup_ = createRadioGroup(this, QStringLiteral("Zeitstempel"),
                                       {QStringLiteral("links"), QStringLiteral("rechts")}, QRect(16, 200 + below, 137, 57));
    patternGroup_ = createRadioGroup(this, QStringLiteral("Hintergrundmuster"),
                                     {QStringLiteral("keins"), QStringLiteral("waagrechte Linien"),
                                      QStringLiteral("senkrechte Linien"), QStringLiteral("beides")},
                                     QRect(16, 264 + below, 137, 89));
    stripGapField_ = createNumberPanel(this, QRect(169, 8, 144, 41), QStringLiteral("Streifenabstand"),
                                       QPoint(12, 14), StripGapRange, QPoint(96, 10));
    lineSpacingField_ = createNumberPanel(this, QRect(16, 8, 137, 41), QStringLiteral("Linienabstand"),
                                          QPoint(12, 14), LineSpacingRange, QPoint(88, 10));
    colorButton_ = createButton(this, QStringLiteral("Hintergrundfarbe"), QRect(168, 380 + below, 97, 25));
    pixelFormatGroup_ = createRadioGroup(this, QStringLiteral("Pixelformat"),
                                         {QStringLiteral("256 Farben"), QStringLiteral("16,7 Millionen Farben")},
                                         QRect(16, 360 + below, 137, 57));

    // Below the preview, in the room above the buttons; shown for an overlay.
    sensitivity_ = new SensitivityPanel(this);
    sensitivity_->setGeometry(168, 346, 273, 46);
    // Between the number panels and the preview.
    scaleBarBox_ = new QCheckBox(QStringLiteral("Maßstab einzeichnen"), this);
    scaleBarBox_->setGeometry(170, 52, 128, 18);
    crossesBox_ = new QCheckBox(QStringLiteral("Messpunkte einzeichnen"), this);
    crossesBox_->setGeometry(302, 52, 140, 18);

    colorChooser_ = new QColorDialog(this);
    colorChooser_->setWindowTitle(QStringLiteral("Farbe"));

    // Which control edits which setting, in the order a show sets them.
    settingControls_ = {
        {orientationGroup_, &LayoutSettings::orientation},
        {sequenceGroup_, &LayoutSettings::sequence},
        {stampSideGroup_, &LayoutSettings::stampSide},
        {patternGroup_, &LayoutSettings::pattern},
        {pixelFormatGroup_, &LayoutSettings::pixelFormat},
        {timeLapseField_, &LayoutSettings::timeLapse},
        {stripGapField_, &LayoutSettings::stripGap},
        {lineSpacingField_, &LayoutSettings::lineSpacing},
    };

    const std::pair<QObject *, const char *> names[] = {
        {preview_, "PaintBox1"},
        {okButton_, "OKBtn"},
        {cancelButton_, "CancelBtn"},
        {orientationGroup_, "RadioGroup1"},
        {timeLapseField_->parent(), "Panel1"},
        {timeLapseField_->parent()->findChild<QLabel *>(), "Label1"},
        {timeLapseField_, "SpinEdit1"},
        {sequenceGroup_, "RadioGroup2"},
        {stampSideGroup_, "RadioGroup3"},
        {patternGroup_, "RadioGroup4"},
        {stripGapField_->parent()->findChild<QLabel *>(), "Label2"},
        {stripGapField_, "SpinEdit2"},
        {lineSpacingField_->parent()->findChild<QLabel *>(), "Label3"},
        {lineSpacingField_, "SpinEdit3"},
        {colorButton_, "Button1"},
        {pixelFormatGroup_, "RadioGroup5"},
        {colorChooser_, "ColorDialog1"},
        {sensitivity_, "Sensitivity"},
        {scaleBarBox_, "ScaleBar"},
        {crossesBox_, "PositionCrosses"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
}

// OK, Abbrechen, Orientierung, Zeitraffer, Bildfolge, Zeitstempel,
// Hintergrundmuster, Streifenabstand, Linienabstand, Hintergrundfarbe,
// Pixelformat. A radio group is one tab stop (RadioGroup hands the focus to
// its selected item), so all its buttons join the chain in place.
void LayoutDialog::setTabOrder()
{
    QList<QWidget *> chain{okButton_, cancelButton_};
    const auto appendGroup = [&chain](RadioGroup *group) {
        for (int i = 0; i < group->count(); ++i)
            chain.append(group->button(i));
    };
    appendGroup(orientationGroup_);
    chain.append(timeLapseField_);
    appendGroup(sequenceGroup_);
    appendGroup(stampSideGroup_);
    appendGroup(patternGroup_);
    chain.append(stripGapField_);
    chain.append(lineSpacingField_);
    chain.append(colorButton_);
    appendGroup(pixelFormatGroup_);
    chain << scaleBarBox_ << crossesBox_ << sensitivity_->automaticBox() << sensitivity_->field()
          << sensitivity_->slider();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void LayoutDialog::connectControls()
{
    connect(preview_, &LayoutPreview::labelBandMeasured, this, &LayoutDialog::storeLabelBand);
    connect(okButton_, &QPushButton::clicked, this, &LayoutDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &LayoutDialog::reject);
    connect(colorButton_, &QPushButton::clicked, this, &LayoutDialog::chooseBackgroundColor);
    connect(sensitivity_, &SensitivityPanel::thresholdChanged, this, &LayoutDialog::storePictureMarks);
    connect(scaleBarBox_, &QCheckBox::toggled, this, &LayoutDialog::storePictureMarks);
    connect(crossesBox_, &QCheckBox::toggled, this, &LayoutDialog::storePictureMarks);
    for (const SettingControl &control : settingControls_) {
        const auto store = [this, control] { storeShownValue(control); };
        if (auto *group = qobject_cast<RadioGroup *>(control.widget()))
            connect(group, &RadioGroup::selectionChanged, this, store);
        else
            connect(static_cast<NumberField *>(control.widget()), &NumberField::valueChanged, this, store);
    }
}

void LayoutDialog::showOrRaise(const LayoutSettings &committed)
{
    if (!isVisible()) {
        loadWorkingCopy(committed);
        // Only the first show centres the dialog; later shows keep wherever
        // the user left it.
        if (!shownBefore_)
            centreOnScreen();
        shownBefore_ = true;
        show();
    }
    raise();
    activateWindow();
}

std::optional<QPoint> LayoutDialog::placedAt() const
{
    return shownBefore_ ? std::optional<QPoint>(pos()) : std::nullopt;
}

void LayoutDialog::restorePosition(QPoint topLeft)
{
    if (!QGuiApplication::screenAt(topLeft + QPoint(width() / 2, 10)))
        return;
    move(topLeft);
    shownBefore_ = true;
}

void LayoutDialog::centreOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

// Setting a control runs its handler only when what it shows changes; a
// committed value the controls cannot show (a number out of range, an index
// beyond the items) is therefore stored as shown at the end, so "OK" never
// commits it.
void LayoutDialog::loadWorkingCopy(const LayoutSettings &committed)
{
    working_ = committed;
    for (const SettingControl &control : settingControls_)
        control.show(committed.*control.setting);
    colorChooser_->setCurrentColor(colorFromColorRef(committed.backColor));
    // The film may have moved on since the last show.
    overlayViewFetched_ = false;
    preview_->setOverlayView(std::nullopt);
    sensitivity_->setAutomaticThreshold(0);
    sensitivity_->setThreshold(committed.threshold);
    scaleBarBox_->setChecked(committed.scaleBar != 0);
    crossesBox_->setChecked(committed.positionCrosses != 0);
    working_.threshold = sensitivity_->threshold();
    working_.scaleBar = committed.scaleBar != 0;
    working_.positionCrosses = committed.positionCrosses != 0;
    updateForOrientation();
    for (const SettingControl &control : settingControls_)
        working_.*control.setting = control.shownValue();
    preview_->setSettings(working_);
}

void LayoutDialog::storeShownValue(const SettingControl &control)
{
    working_.*control.setting = control.shownValue();
    if (control.setting == &LayoutSettings::orientation)
        updateForOrientation();
    preview_->setSettings(working_);
}

// The item texts of "Bildfolge" and "Zeitstempel" name the directions of the
// chosen orientation; the selected indices stay. An image series has no
// sequence, an overlay neither sequence, stamp side nor pattern: those are
// greyed and keep the texts of the orientation shown last.
void LayoutDialog::updateForOrientation()
{
    const int orientation = orientationGroup_->selectedIndex();
    if (orientation < 0)
        return;
    sequenceGroup_->setEnabled(orientation == HorizontalStrips || orientation == VerticalStrips);
    stampSideGroup_->setEnabled(orientation != OverlayPicture);
    patternGroup_->setEnabled(orientation != OverlayPicture);
    scaleBarBox_->setEnabled(orientation != ImageSeries);
    crossesBox_->setEnabled(orientation == OverlayPicture);
    sensitivity_->setVisible(orientation == OverlayPicture);
    if (orientation == OverlayPicture)
        fetchOverlayView();
    switch (orientation) {
    case HorizontalStrips:
        sequenceGroup_->setItemText(0, QStringLiteral("von oben nach unten"));
        sequenceGroup_->setItemText(1, QStringLiteral("von unten nach oben"));
        stampSideGroup_->setItemText(0, QStringLiteral("links"));
        stampSideGroup_->setItemText(1, QStringLiteral("rechts"));
        break;
    case VerticalStrips:
        sequenceGroup_->setItemText(0, QStringLiteral("von links nach rechts"));
        sequenceGroup_->setItemText(1, QStringLiteral("von rechts nach links"));
        stampSideGroup_->setItemText(0, QStringLiteral("oben"));
        stampSideGroup_->setItemText(1, QStringLiteral("unten"));
        break;
    default:
        break;
    }
}

// The chooser opens at the colour last confirmed; a dismissed choice is
// forgotten.
void LayoutDialog::chooseBackgroundColor()
{
    if (colorChooser_->exec() == QDialog::Accepted)
        working_.backColor = colorRefFromColor(colorChooser_->selectedColor());
    else
        colorChooser_->setCurrentColor(colorFromColorRef(working_.backColor));
    preview_->setSettings(working_);
}

void LayoutDialog::storePictureMarks()
{
    working_.threshold = sensitivity_->threshold();
    working_.scaleBar = scaleBarBox_->isChecked() ? 1 : 0;
    working_.positionCrosses = crossesBox_->isChecked() ? 1 : 0;
    preview_->setSettings(working_);
}

// Finding the still ground reads a sample of the scene's frames: done once
// a show, and only for an overlay.
void LayoutDialog::fetchOverlayView()
{
    if (overlayViewFetched_ || !overlayViewSource_)
        return;
    overlayViewFetched_ = true;
    std::optional<OverlayView> view = overlayViewSource_();
    sensitivity_->setAutomaticThreshold(view ? view->ground.automaticThreshold : 0);
    preview_->setOverlayView(std::move(view));
}

void LayoutDialog::storeLabelBand(const LabelBand &band)
{
    working_.labelWidth = band.width;
    working_.labelHeight = band.height;
}

// A number typed into a field that still has the focus (the button may have
// been pressed without taking it) is brought into its range before it is
// committed: every reader of the settings relies on the ranges.
void LayoutDialog::accept()
{
    for (NumberField *field : {timeLapseField_, stripGapField_, lineSpacingField_, sensitivity_->field()})
        field->clampToRange();
    working_.threshold = sensitivity_->threshold();
    emit settingsCommitted(working_);
    QDialog::accept();
}

}  // namespace strobilo
