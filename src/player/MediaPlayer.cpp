/*
 * Plays one open film by mapping a wall clock to frame numbers, and hands out pictures for the
 * current position. Every change of position is announced through frameChanged; pictures are
 * fetched from the film only when a caller asks for them. Seeking, stepping and rewinding end
 * playback first, so the timer cannot move the position afterwards. Positions run from 0 to
 * lengthFrames() inclusive, the last value meaning the end has been reached.
 */
#include "player/MediaPlayer.h"

#include "player/FilmSource.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <new>

namespace strobilo {

class MediaPlayer::Impl {
public:
    std::unique_ptr<FilmSource> film;
    int position = 0;
    bool playing = false;
    QTimer playTimer;
    QElapsedTimer playClock;
    // Together with playClock this anchors playback: both are set in play() and stay fixed until
    // the next start.
    int playStartFrame = 0;
};

MediaPlayer::MediaPlayer(QObject *parent) : FilmPlayer(parent), d(std::make_unique<Impl>())
{
    d->playTimer.setTimerType(Qt::PreciseTimer);
    connect(&d->playTimer, &QTimer::timeout, this, [this] {
        if (!d->playing || !d->film)
            return;
        // The due frame comes from elapsed time, not from counting ticks, so late ticks skip
        // pictures instead of slowing the film. Started at a frame shown at 2.0 s, a tick 500 ms
        // later shows the frame for 2.5 s.
        const double elapsed = d->playClock.elapsed() / 1000.0;
        const int due = d->film->frameAtSeconds(d->film->frameSeconds(d->playStartFrame) + elapsed);
        if (due >= d->film->lengthFrames()) {
            // Playback ends before the signals go out, so their receivers already see isPlaying()
            // as false.
            stopPlayback();
            showFrame(d->film->lengthFrames());
            emit playedOut();
        } else if (due != d->position) {
            showFrame(due);
        }
    });
}

MediaPlayer::~MediaPlayer() = default;

FilmFacts MediaPlayer::open(const QString &fileName, const OpeningProgress &progress)
{
    std::unique_ptr<FilmSource> opened;
    try {
        // Opened beside the current film, which stays open and untouched if this throws.
        opened = std::make_unique<FilmSource>(fileName, progress);
    } catch (const std::bad_alloc &) {
        throw FilmError(FilmProblem::OutOfMemory);
    }
    close();
    d->film = std::move(opened);
    showFrame(0);
    return facts();
}

FilmFacts MediaPlayer::facts() const
{
    if (!d->film)
        return FilmFacts{};
    const QSize size = d->film->size();
    return FilmFacts{d->film->lengthFrames(),
                     static_cast<int>(std::min<int64_t>(d->film->lengthMs(), INT_MAX)),
                     d->film->framesPerSecond(),
                     size.width(),
                     size.height(),
                     d->film->captureFramesPerSecond().value_or(0.0),
                     d->film->variableRate()};
}

void MediaPlayer::close()
{
    stopPlayback();
    if (!d->film)
        return;
    d->film.reset();
    d->position = 0;
    emit frameChanged();
}

bool MediaPlayer::isOpen() const
{
    return d->film != nullptr;
}

void MediaPlayer::requireOpen() const
{
    if (!d->film)
        throw FilmError(FilmProblem::NoFilmOpen);
}

void MediaPlayer::play()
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
    // Ticks come twice per picture, within 1 to 40 ms: 25 pictures a second give 20 ms, 10 give
    // 50, cut to 40.
    d->playTimer.start(std::clamp(static_cast<int>(frameMs / 2), 1, 40));
}

void MediaPlayer::stop()
{
    requireOpen();
    stopPlayback();
}

bool MediaPlayer::isPlaying() const
{
    return d->playing;
}

void MediaPlayer::step(int frames)
{
    requireOpen();
    stopPlayback();
    // A step from the end counts from frame 0, so step(1) there shows frame 1.
    if (d->position >= d->film->lengthFrames())
        d->position = 0;
    // The sum is taken in 64 bits because a large step could overflow int before clamping.
    const int target = static_cast<int>(std::clamp<int64_t>(int64_t(d->position) + frames, 0, d->film->lengthFrames()));
    showFrame(target);
}

void MediaPlayer::seek(int frame)
{
    requireOpen();
    stopPlayback();
    showFrame(std::clamp(frame, 0, d->film->lengthFrames()));
}

void MediaPlayer::expectFrames(const std::optional<FrameSeries> &series)
{
    if (d->film)
        d->film->expectFrames(series);
}

void MediaPlayer::releaseDecodingMemory()
{
    if (d->film && !isPlaying())
        d->film->releaseDecodingMemory();
}

void MediaPlayer::rewind()
{
    requireOpen();
    stopPlayback();
    showFrame(0);
}

int MediaPlayer::position() const
{
    return d->film ? d->position : 0;
}

double MediaPlayer::frameTime(std::int32_t frame) const
{
    return d->film ? d->film->frameSeconds(frame) : 0.0;
}

QImage MediaPlayer::currentFrame() const
{
    return d->film ? d->film->frame(d->position) : QImage();
}

QImage MediaPlayer::currentFramePart(const QRect &region, QPoint &origin) const
{
    origin = QPoint(0, 0);
    if (!d->film)
        return QImage();
    // QRect's bottom() is the last row inside, while framePart takes an exclusive end: top 10 and
    // height 5 pass 10 and 15.
    const FrameConverter::Part part = d->film->framePart(d->position, region.top(), region.bottom() + 1);
    origin = QPoint(0, part.top);
    return part.image;
}

std::unique_ptr<PictureKeeper> MediaPlayer::pictureKeeper(const QRect &region) const
{
    if (!d->film)
        return nullptr;
    Impl *state = d.get();
    // The callback reads the position when called and answers null after close(). It holds plain
    // pointers, so it must not be called once this player is gone.
    return d->film->pictureKeeper(region.top(), region.bottom() + 1, [state, film = d->film.get()]() -> const AVFrame * {
        return state->film.get() == film ? film->decodedPicture(state->position) : nullptr;
    });
}

void MediaPlayer::stopPlayback()
{
    d->playing = false;
    d->playTimer.stop();
}

void MediaPlayer::showFrame(int frame)
{
    d->position = frame;
    emit frameChanged();
}

}  // namespace strobilo
