#pragma once

#include <QSlider>

namespace strobilo {

// A horizontal track bar whose selection range is drawn as a marked
// stretch of its channel.
//
// Change() follows every step the user takes with it (drag, keys, clicks
// beside the thumb), even one that leaves the position where it was, and a
// position set by the program only when the clamped value differs.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget *parent = nullptr);

    int position() const { return value(); }
    void setPosition(int position);
    void setMaximumPosition(int max);

    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }
    void setSelectionStart(int position);
    void setSelectionEnd(int position);

    // Positions between two ticks; 0 leaves the spacing to the style.
    void setFrequency(int frequency);

signals:
    void userMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    template <typename Step>
    void asUserStep(Step step);

    int selStart_ = 0;
    int selEnd_ = 0;
    bool inUserStep_ = false;
    bool userActed_ = false;
};

}  // namespace strobilo
