/*
 * Runs the slider's key press, mouse and wheel handling inside asUserStep, which reports each
 * event as one userMoved at most, however often the value changes on the way. Outside such a step
 * a changed value emits userMoved at once through the constructor's connection, and this also
 * covers setPosition. Painting goes in three layers, with the selection between the groove and the
 * handle.
 */
#include "ui/mainwindow/TrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

namespace strobilo {

namespace {

constexpr int LineSize = 10;
constexpr int PageSize = 20;
const QColor SelectionColour(0, 0, 160);

}  // namespace

TrackBar::TrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setSingleStep(LineSize);
    setPageStep(PageSize);
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { userActed_ = true; });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (!inUserStep_)
            emit userMoved();
    });
}

void TrackBar::setPosition(int position)
{
    setValue(position);
}

// A maximum below the current value pulls the value down with it, and that change emits userMoved.
void TrackBar::setMaximumPosition(int max)
{
    setMaximum(max);
}

void TrackBar::setSelectionStart(int position)
{
    selStart_ = position;
    update();
}

void TrackBar::setSelectionEnd(int position)
{
    selEnd_ = position;
    update();
}

void TrackBar::setFrequency(int frequency)
{
    setTickInterval(frequency);
}

// The flag is cleared first because an action outside a step, such as the timed repeat while a
// button is held, sets it too. An action that changes nothing still counts: End pressed at the
// maximum emits userMoved.
template <typename Step>
void TrackBar::asUserStep(Step step)
{
    inUserStep_ = true;
    userActed_ = false;
    step();
    inUserStep_ = false;
    if (userActed_)
        emit userMoved();
}

void TrackBar::keyPressEvent(QKeyEvent *event)
{
    asUserStep([&] { QSlider::keyPressEvent(event); });
}

void TrackBar::mousePressEvent(QMouseEvent *event)
{
    asUserStep([&] { QSlider::mousePressEvent(event); });
}

void TrackBar::mouseMoveEvent(QMouseEvent *event)
{
    asUserStep([&] { QSlider::mouseMoveEvent(event); });
}

void TrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    asUserStep([&] { QSlider::mouseReleaseEvent(event); });
}

void TrackBar::wheelEvent(QWheelEvent *event)
{
    asUserStep([&] { QSlider::wheelEvent(event); });
}

void TrackBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    // The ends may come in either order or lie outside the range: 120 and 80 in a range of 0 to
    // 100 mark 80 to 100. Equal ends mark nothing.
    const int first = qBound(minimum(), qMin(selStart_, selEnd_), maximum());
    const int last = qBound(minimum(), qMax(selStart_, selEnd_), maximum());
    if (last > first) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // The handle's centre starts half a handle into the groove and travels the groove's width
        // less the handle's. With a groove of 210 pixels from 0 and a handle of 10, position 25 of
        // 0 to 100 lies at 5 + 50 = 55.
        const int span = groove.width() - handle.width();
        const int offset = groove.left() + handle.width() / 2;
        const int from = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), first, span);
        const int to = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), last, span);
        const QColor colour = isEnabled() ? SelectionColour : palette().color(QPalette::Disabled, QPalette::Mid);
        painter.fillRect(QRect(QPoint(from, groove.center().y() - 1), QPoint(to, groove.center().y() + 1)), colour);
    }

    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

}  // namespace strobilo
