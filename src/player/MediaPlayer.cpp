#include "player/MediaPlayer.h"

#include "player/FilmSource.h"
#include "player/VideoDisplay.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace strobilo {

class TMediaPlayer::Impl {
public:
    std::unique_ptr<FilmSource> film;
    QPointer<VideoDisplay> display;
    TimeFormat timeFormat = TimeFormat::Frames;
    int position = 0;
    bool playing = false;
    QTimer playTimer;
    QElapsedTimer playClock;
    int playStartFrame = 0;

    int frameToFormat(int frame) const
    {
        if (timeFormat == TimeFormat::Frames)
            return frame;
        const AVRational rate = film->rate();
        return static_cast<int>(std::llround(double(frame) * 1000.0 * rate.den / rate.num));
    }

    int formatToFrame(int value) const
    {
        if (timeFormat == TimeFormat::Frames)
            return value;
        const AVRational rate = film->rate();
        return static_cast<int>(std::llround(double(value) * rate.num / (1000.0 * rate.den)));
    }
};

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->playTimer.setTimerType(Qt::PreciseTimer);
    connect(&d->playTimer, &QTimer::timeout, this, [this] {
        if (!d->playing || !d->film)
            return;
        const double elapsedFrames = d->playClock.elapsed() * d->film->framesPerSecond() / 1000.0;
        const int due = d->playStartFrame + static_cast<int>(elapsedFrames);
        if (due >= d->film->lengthFrames()) {
            d->playing = false;
            d->playTimer.stop();
            showFrame(d->film->lengthFrames());
        } else if (due != d->position) {
            showFrame(due);
        }
    });
}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::setDisplay(VideoDisplay *display)
{
    d->display = display;
    updateDisplay();
}

VideoDisplay *TMediaPlayer::display() const
{
    return d->display;
}

void TMediaPlayer::Open()
{
    Close();
    try {
        d->film = std::make_unique<FilmSource>(FileName);
    } catch (const std::bad_alloc &) {
        throw EMCIDeviceError("Nicht genug Speicher für den Film");
    }
    Frames = d->film->lengthFrames() / 10;
    showFrame(0);
}

void TMediaPlayer::Close()
{
    stopPlayback();
    if (!d->film)
        return;
    d->film.reset();
    d->position = 0;
    updateDisplay();
    emit frameChanged();
}

bool TMediaPlayer::isOpen() const
{
    return d->film != nullptr;
}

void TMediaPlayer::requireOpen() const
{
    if (!d->film)
        throw EMCIDeviceError(NoDeviceOpenText);
}

void TMediaPlayer::Play()
{
    requireOpen();
    if (d->playing)
        return;
    if (d->position >= d->film->lengthFrames())
        showFrame(0);
    d->playing = true;
    d->playStartFrame = d->position;
    d->playClock.start();
    const double frameMs = 1000.0 / d->film->framesPerSecond();
    d->playTimer.start(std::clamp(static_cast<int>(frameMs / 2), 1, 40));
}

void TMediaPlayer::Stop()
{
    requireOpen();
    stopPlayback();
}

void TMediaPlayer::Step()
{
    requireOpen();
    stopPlayback();
    if (d->position >= d->film->lengthFrames())
        d->position = 0;
    const int target = static_cast<int>(std::clamp<int64_t>(int64_t(d->position) + Frames, 0, d->film->lengthFrames()));
    showFrame(target);
}

void TMediaPlayer::Seek(int position)
{
    requireOpen();
    stopPlayback();
    showFrame(std::clamp(d->formatToFrame(position), 0, d->film->lengthFrames()));
}

void TMediaPlayer::Rewind()
{
    requireOpen();
    stopPlayback();
    showFrame(0);
}

int TMediaPlayer::Length() const
{
    requireOpen();
    if (d->timeFormat == TimeFormat::Milliseconds)
        return static_cast<int>(std::min<int64_t>(d->film->lengthMs(), INT_MAX));
    return d->film->lengthFrames();
}

int TMediaPlayer::Position() const
{
    return d->film ? d->frameToFormat(d->position) : 0;
}

int TMediaPlayer::Mode() const
{
    if (!d->film)
        return ModeNotReady;
    return d->playing ? ModePlaying : ModeStopped;
}

void TMediaPlayer::setTimeFormat(TimeFormat format)
{
    d->timeFormat = format;
}

TimeFormat TMediaPlayer::timeFormat() const
{
    return d->timeFormat;
}

QRect TMediaPlayer::DisplayRect() const
{
    return d->film ? QRect(QPoint(0, 0), d->film->size()) : QRect();
}

bool TMediaPlayer::hasVideo() const
{
    return d->film != nullptr;
}

QImage TMediaPlayer::currentFrame() const
{
    return d->film ? d->film->frame(d->position) : QImage();
}

QImage TMediaPlayer::currentFramePart(const QRect &region, QPoint &origin) const
{
    origin = QPoint(0, 0);
    if (!d->film)
        return QImage();
    const FrameConverter::Part part = d->film->framePart(d->position, region.top(), region.bottom() + 1);
    origin = QPoint(0, part.top);
    return part.image;
}

double TMediaPlayer::framesPerSecond() const
{
    return d->film ? d->film->framesPerSecond() : 0.0;
}

void TMediaPlayer::stopPlayback()
{
    d->playing = false;
    d->playTimer.stop();
}

void TMediaPlayer::showFrame(int frame)
{
    d->position = frame;
    updateDisplay();
    emit frameChanged();
}

void TMediaPlayer::updateDisplay()
{
    if (!d->display)
        return;
    if (d->film)
        d->display->setFrame(d->film->frame(d->position));
    else
        d->display->clearFrame();
}

}  // namespace strobilo
