#pragma once

#include "core/film/FilmFacts.h"
#include "core/film/FrameSeries.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace strobilo {

class PictureKeeper;

// One film at a time, as the document drives it: every picture of the film
// is one frame, in the order shown (films without usable timestamps lie on
// a grid of their rate instead). All
// operations are synchronous except play(), which returns at once and moves
// the position on in real time from the event loop until the end position.
// Operations that need a film raise the player's error when none is open.
class FilmPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Told how far an opening that reads the whole film is (0 to 1); answers
    // false to cancel it.
    using OpeningProgress = std::function<bool(double fraction)>;

    // Opens the film in place of the open one; on failure the open film
    // stays open, at its position.
    virtual FilmFacts open(const QString &fileName, const OpeningProgress &progress) = 0;
    FilmFacts open(const QString &fileName) { return open(fileName, OpeningProgress{}); }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void play() = 0;               // at the end position, from the start
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void seek(int frame) = 0;      // clamped to 0..frames
    virtual void step(int frames) = 0;     // at the end position, from the start
    virtual void rewind() = 0;
    virtual int position() const = 0;      // 0 without a film
    // Seconds from the film's first picture to a frame's picture (clamped
    // to 0..frames; the end position is the end of the last picture), on
    // the film's own clock, not scaled to a recording rate; 0 without a film.
    virtual double frameTime(std::int32_t frame) const = 0;
    // The frames a run is about to show, or nothing once it is over; the
    // player may then pass over work only other frames need. Every frame
    // still comes out right.
    virtual void expectFrames(const std::optional<FrameSeries> &series) = 0;
    // No frame is asked for a while: the player may let go of the memory it
    // keeps for decoding. The frame shown stays; the next one may take
    // longer to come.
    virtual void releaseDecodingMemory() {}

    // The picture shown now, upright at natural size; null without a film.
    virtual QImage currentFrame() const = 0;
    // Whole rows of that picture holding at least the rows of region, each
    // exactly as currentFrame() has it; origin receives the picture
    // coordinates of the answer's top-left pixel.
    virtual QImage currentFramePart(const QRect &region, QPoint &origin) const = 0;
    // A keeper of the pictures currentFramePart shows of region, as the
    // film stores them, for as long as the player lives; nothing where the
    // player cannot keep them so.
    virtual std::unique_ptr<PictureKeeper> pictureKeeper(const QRect &region) const;

signals:
    // The shown frame changed (seek, step, rewind, playback, open, close).
    void frameChanged();
    // Playback reached the end position by itself (not by a seek or step).
    void playedOut();
};

}  // namespace strobilo
