#pragma once

#include "core/film/FrameSeries.h"
#include "player/FfmpegHandles.h"
#include "player/FilmDecoder.h"
#include "player/FilmIndex.h"
#include "player/FrameConverter.h"
#include "core/film/PictureKeeper.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strobilo {

// One opened film: its frames, its decoder and the picture of the frame
// last asked for. Frames are numbered 0..lengthFrames(); the end position
// lengthFrames() shows the last picture.
class FilmSource {
public:
    // Throws FilmError with the reason when the file is not a film
    // this player can show; nothing stays open then. Where opening takes a
    // pass over the film, progress is told how far it has come and may
    // cancel it (FilmProblem::OpeningCancelled).
    explicit FilmSource(const QString &fileName, const OpeningProgress &progress = {});

    int lengthFrames() const { return index_.lengthFrames(); }
    int64_t lengthMs() const { return index_.lengthMs(); }
    AVRational rate() const { return index_.rate(); }
    double framesPerSecond() const { return av_q2d(index_.rate()); }
    bool variableRate() const { return index_.variableRate(); }
    double frameSeconds(int frame) const { return index_.frameSeconds(frame); }
    int frameAtSeconds(double seconds) const { return index_.frameAtSeconds(seconds); }
    // The rate the film was recorded at where it notes one apart from the
    // rate it plays at, as phones do for slow motion; frames per second.
    std::optional<double> captureFramesPerSecond() const;
    // The upright picture size.
    QSize size() const { return converter_.uprightSize(); }
    // Bytes read from the file since it was opened, opening included. Stops
    // the decoder running ahead first, so the figure stands still.
    int64_t bytesRead();

    // The presentation index shown at a frame.
    int pictureForFrame(int frame) const { return index_.pictureForFrame(frame); }
    // Only the frames of the series will be asked for until it is taken
    // back with nothing: pictures none of them needs are not decoded.
    void expectFrames(const std::optional<FrameSeries> &series);
    // Lets go of the memory decoding keeps until the next frame is asked
    // for; the frame shown stays, the next other one is sought from a
    // keyframe.
    void releaseDecodingMemory() { decoder_.releaseMemory(); }

    // The upright RGB32 picture of a frame; converted only when it
    // differs from the picture of the frame asked for before.
    QImage frame(int frame);
    // Whole upright rows of a frame's picture holding at least rows
    // [top, bottom), pixel for pixel as frame() shows them; for a narrow
    // band much cheaper than frame(). The picture frame() has at hand
    // already is answered as it is.
    FrameConverter::Part framePart(int frame, int top, int bottom);
    // The decoded picture framePart converts for a frame; null when there
    // is none.
    const AVFrame *decodedPicture(int frame);
    // A keeper of upright rows [top, bottom) of this film's pictures,
    // keeping the decoded picture current gives; nothing where they cannot
    // be kept as decoded.
    std::unique_ptr<PictureKeeper> pictureKeeper(int top, int bottom, std::function<const AVFrame *()> current);

private:
    static FormatContextPtr openFormat(const QString &fileName);

    FormatContextPtr format_;
    int streamIndex_;
    FilmIndex index_;
    FilmDecoder decoder_;
    FrameConverter converter_;
    int requestedPicture_ = -1;
    int shownPicture_ = -1;
    QImage shownImage_;
    int partRequested_ = -1;
    int partPicture_ = -1;
    FrameConverter::Part part_;
};

}  // namespace strobilo
