#pragma once

#include <QSlider>

namespace strobilo {

// A horizontal track bar whose selection range is drawn as a marked
// stretch of its channel.
//
// Change() follows every step the user takes with it (drag, keys, clicks
// beside the thumb), even one that leaves the position where it was, and a
// position set by the program only when the clamped value differs.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget *parent = nullptr);

    int Position() const { return value(); }
    void setPosition(int position);
    int Max() const { return maximum(); }
    void setMax(int max);

    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    void setSelStart(int position);
    void setSelEnd(int position);

    // Positions between two ticks; 0 leaves the spacing to the style.
    void setFrequency(int frequency);
    int Frequency() const { return tickInterval(); }

signals:
    void Change();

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
