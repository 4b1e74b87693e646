/*
 * Keeps a check box, a number field and a slider in step and reads a single threshold from them, 0
 * standing for automatic. A change in the field or on the slider is copied to the other while
 * updating_ is set, which makes the other's handler return early, so the two neither call each
 * other in a circle nor report one change twice. The slider covers only the lower part of the
 * scale; the field holds the exact number.
 */
#include "ui/layout/SensitivityPanel.h"

#include "core/strip/LayoutSettings.h"
#include "ui/layout/NumberField.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace strobilo {

namespace {

// Thresholds above this find hardly any object; the slider leaves them to
// the number field, so that its useful part is not squeezed.
constexpr int SliderMaximum = 255;
// Where a hand-set threshold starts when the automatic one is not known.
constexpr int StartingThreshold = 60;

}  // namespace

SensitivityPanel::SensitivityPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    auto *caption = new QLabel(QStringLiteral("Empfindlichkeit"), this);
    caption->move(8, 6);
    caption->adjustSize();
    caption->setObjectName(QStringLiteral("SensitivityLabel"));
    automatic_ = new QCheckBox(QStringLiteral("automatisch"), this);
    automatic_->setGeometry(100, 4, 100, 18);
    automatic_->setObjectName(QStringLiteral("SensitivityAutomatic"));
    field_ = new NumberField(ThresholdRange.min, ThresholdRange.max, this);
    field_->setGeometry(222, 3, 44, 22);
    field_->setObjectName(QStringLiteral("SensitivityThreshold"));
    field_->setToolTip(QStringLiteral("Farbabstand vom Hintergrund, ab dem ein Pixel zum Objekt zählt"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(ThresholdRange.min, SliderMaximum);
    slider_->setInvertedAppearance(true);
    slider_->setGeometry(8, 27, 258, 16);
    slider_->setObjectName(QStringLiteral("SensitivitySlider"));

    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
        showAutomatic(on);
        emit thresholdChanged();
    });
    connect(field_, &NumberField::valueChanged, this, &SensitivityPanel::fieldChanged);
    connect(slider_, &QSlider::valueChanged, this, &SensitivityPanel::sliderMoved);
    showAutomatic(true);
    automatic_->setChecked(true);
}

std::int32_t SensitivityPanel::threshold() const
{
    // The field may hold a number still being typed, so it is clamped here for the caller while
    // the text stays as it is.
    return automatic_->isChecked() ? 0 : std::clamp(field_->value(), ThresholdRange.min, ThresholdRange.max);
}

void SensitivityPanel::setThreshold(std::int32_t threshold)
{
    updating_ = true;
    const bool automatic = threshold <= 0;
    automatic_->setChecked(automatic);
    showAutomatic(automatic);
    if (!automatic) {
        field_->setValue(threshold);
        // A threshold of 300 parks the slider at 255 while the field shows the number; updating_
        // stops sliderMoved from writing 255 back into the field.
        slider_->setValue(std::min(threshold, SliderMaximum));
    }
    updating_ = false;
}

void SensitivityPanel::setAutomaticThreshold(int threshold)
{
    automaticThreshold_ = threshold;
    // A hand-set threshold is left alone; the new automatic one is only remembered for the next
    // switch to automatic.
    if (automatic_->isChecked())
        showAutomatic(true);
}

// While automatic, the controls are greyed and show what automatic stands
// for; leaving it starts the hand-set threshold there.
void SensitivityPanel::showAutomatic(bool on)
{
    // Restored at the end rather than cleared, because setThreshold calls this with updating_
    // already set and still has controls to fill afterwards.
    const bool wasUpdating = updating_;
    updating_ = true;
    field_->setEnabled(!on);
    slider_->setEnabled(!on);
    const int shown = automaticThreshold_ > 0 ? automaticThreshold_ : StartingThreshold;
    // When automatic is switched off, the field already shows the automatic threshold and keeps
    // it; only an empty field needs a number.
    if (on || field_->text().isEmpty()) {
        field_->setValue(shown);
        slider_->setValue(std::min(shown, SliderMaximum));
    }
    updating_ = wasUpdating;
}

void SensitivityPanel::fieldChanged()
{
    if (updating_)
        return;
    updating_ = true;
    // Only the slider is held to its scale; correcting the field here would change the number
    // under the user's cursor.
    slider_->setValue(std::clamp(field_->value(), ThresholdRange.min, SliderMaximum));
    updating_ = false;
    emit thresholdChanged();
}

void SensitivityPanel::sliderMoved(int value)
{
    if (updating_)
        return;
    updating_ = true;
    field_->setValue(value);
    updating_ = false;
    emit thresholdChanged();
}

}  // namespace strobilo
