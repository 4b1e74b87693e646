#pragma once

#include <QFrame>

#include <cstdint>

class QCheckBox;
class QSlider;

namespace strobilo {

class NumberField;

// "Empfindlichkeit" of the overlay: "automatisch" (the film's noise sets the
// threshold) or a threshold the user sets, on a slider whose right end is
// the most sensitive (the lowest threshold) and in a number field, which
// takes the whole range a colour distance has.
class SensitivityPanel : public QFrame {
    Q_OBJECT

public:
    explicit SensitivityPanel(QWidget *parent = nullptr);

    // 0 for automatic.
    std::int32_t threshold() const;
    void setThreshold(std::int32_t threshold);
    // The threshold automatic stands for, shown while it is chosen; 0 while
    // unknown.
    void setAutomaticThreshold(int threshold);

    QCheckBox *automaticBox() const { return automatic_; }
    QSlider *slider() const { return slider_; }
    NumberField *field() const { return field_; }

signals:
    void thresholdChanged();

private:
    void showAutomatic(bool on);
    void fieldChanged();
    void sliderMoved(int value);

    QCheckBox *automatic_;
    QSlider *slider_;
    NumberField *field_;
    int automaticThreshold_ = 0;
    bool updating_ = false;
};

}  // namespace strobilo
