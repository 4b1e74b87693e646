#pragma once

#include "core/Geometry.h"
#include "core/strip/StripCapture.h"
#include "core/film/FilmPlayer.h"

namespace strobilo {

// A capture's view of the film player.
class PlayerStepper : public FrameStepper {
public:
    explicit PlayerStepper(FilmPlayer &player) : player_(player) {}

    void seekTo(int frame) override { player_.seek(frame); }
    void stepBy(int frames) override { player_.step(frames); }
    int position() const override { return player_.position(); }
    void expectFrames(const std::optional<FrameSeries> &series) override { player_.expectFrames(series); }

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

private:
    const FilmPlayer &player_;
};

}  // namespace strobilo
