#pragma once

#include "core/document/Document.h"
#include "core/strip/LayoutSettings.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QColorDialog;
class QPushButton;

namespace strobilo {

class LayoutPreview;
class NumberField;
class RadioGroup;
class SensitivityPanel;
struct LabelBand;

// The layout dialog: edits a working copy of the layout settings with a live
// preview and hands the whole record on with settingsCommitted on "OK".
// Modeless and in front of all other windows; hidden, never destroyed,
// between uses. Its controls carry the object names that tests and
// screenshots look them up by.
class LayoutDialog : public QDialog {
    Q_OBJECT

public:
    explicit LayoutDialog(QWidget *parent = nullptr);

    // Shows the dialog with its working copy loaded from committed, or, when
    // it is already visible, only brings it to the front: edits not yet
    // confirmed stay.
    void showOrRaise(const LayoutSettings &committed);

    const LayoutSettings &workingCopy() const { return working_; }

    // Where the user left the dialog, once it has been shown; a position
    // kept from an earlier run replaces the centring of the first show.
    std::optional<QPoint> placedAt() const;
    void restorePosition(QPoint topLeft);

    // Where the preview gets what the overlay sees of the film, asked once a
    // show when "Überlagerung" is chosen.
    using OverlayViewSource = std::function<std::optional<OverlayView>()>;
    void setOverlayViewSource(OverlayViewSource source) { overlayViewSource_ = std::move(source); }

signals:
    void settingsCommitted(const strobilo::LayoutSettings &settings);

public slots:
    // "OK": numbers into their ranges, then the whole working copy out.
    void accept() override;

private:
    // One control and the setting it edits: a radio group's selected index
    // or a number field's value is the setting's value.
    class SettingControl {
    public:
        SettingControl(RadioGroup *choice, std::int32_t LayoutSettings::*setting);
        SettingControl(NumberField *number, std::int32_t LayoutSettings::*setting);

        QWidget *widget() const;
        std::int32_t shownValue() const;
        void show(std::int32_t value) const;

        std::int32_t LayoutSettings::*setting;

    private:
        RadioGroup *choice_ = nullptr;
        NumberField *number_ = nullptr;
    };

    // One radio item's height, as the items of "Orientierung" share its room.
    static constexpr int OverlayItemHeight = 17;

    void createControls();
    void setTabOrder();
    void connectControls();
    void loadWorkingCopy(const LayoutSettings &committed);
    void storeShownValue(const SettingControl &control);
    void updateForOrientation();
    void chooseBackgroundColor();
    void storeLabelBand(const LabelBand &band);
    void storePictureMarks();
    void fetchOverlayView();
    void centreOnScreen();

    LayoutPreview *preview_;
    QPushButton *okButton_;
    QPushButton *cancelButton_;
    QPushButton *colorButton_;
    RadioGroup *orientationGroup_;
    RadioGroup *sequenceGroup_;
    RadioGroup *stampSideGroup_;
    RadioGroup *patternGroup_;
    RadioGroup *pixelFormatGroup_;
    NumberField *timeLapseField_;
    NumberField *stripGapField_;
    NumberField *lineSpacingField_;
    QColorDialog *colorChooser_;
    SensitivityPanel *sensitivity_;
    QCheckBox *scaleBarBox_;
    QCheckBox *crossesBox_;
    OverlayViewSource overlayViewSource_;
    bool overlayViewFetched_ = false;
    std::vector<SettingControl> settingControls_;

    LayoutSettings working_{};
    bool shownBefore_ = false;
};

}  // namespace strobilo
