#pragma once

#include "core/Geometry.h"
#include "core/strip/StripCapture.h"
#include "core/film/FilmPlayer.h"
#include "core/strip/LabelClock.h"
#include "core/film/PictureKeeper.h"

namespace strobilo {

// A capture's view of the film player.
class PlayerStepper : public FrameStepper {
public:
    explicit PlayerStepper(FilmPlayer &player) : player_(player) {}

    void seekTo(int frame) override { player_.seek(frame); }
    void stepBy(int frames) override { player_.step(frames); }
    int position() const override { return player_.position(); }
    void expectFrames(const std::optional<FrameSeries> &series) override { player_.expectFrames(series); }
    void releaseDecodingMemory() override { player_.releaseDecodingMemory(); }

private:
    FilmPlayer &player_;
};

// The player's current frame as a display at natural size shows it, with
// the picture's top-left corner at the client area's origin. Only the part
// under the region is converted.
class CurrentFramePicture : public PictureSource {
public:
    explicit CurrentFramePicture(const FilmPlayer &player) : player_(player) {}

    ShownRegion shownRegion(const IntRect &orderedRegion) override
    {
        QPoint origin;
        const QImage part = player_.currentFramePart(toQRect(orderedRegion), origin);
        return ShownRegion{part, IntPoint{origin.x(), origin.y()}};
    }

    std::unique_ptr<PictureKeeper> pictureKeeper(const IntRect &orderedRegion) override
    {
        return player_.pictureKeeper(toQRect(orderedRegion));
    }

private:
    const FilmPlayer &player_;
};

// The recorded time of each frame where the film's frames have their own
// times: the player's time scaled by the film's rate / recordingRate for slow
// motion (0: the film's own recording rate). No times for a film at a
// steady rate, whose labels step evenly.
inline FrameTimes recordedFrameTimes(const FilmPlayer &player, const FilmFacts &film, double recordingRate)
{
    if (!film.variableRate)
        return {};
    const double rate = recordingRate > 0 ? recordingRate : film.recordingRate();
    const double scale = rate > 0 && film.framesPerSecond > 0 ? film.framesPerSecond / rate : 1.0;
    return [&player, scale](std::int32_t frame) { return player.frameTime(frame) * scale; };
}

}  // namespace strobilo
