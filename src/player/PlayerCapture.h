#pragma once

#include "core/RectConversion.h"
#include "core/StripCapture.h"
#include "player/MediaPlayer.h"

namespace strobilo {

// A capture's view of the media player. Steps go through the player's
// frame count, as the strip command's steps do.
class MediaPlayerStepper : public FrameStepper {
public:
    explicit MediaPlayerStepper(TMediaPlayer &player) : player_(player) {}

    void seekTo(int frame) override { player_.Seek(frame); }
    void stepBy(int frames) override
    {
        player_.Frames = frames;
        player_.Step();
    }
    int position() const override { return player_.Position(); }

private:
    TMediaPlayer &player_;
};

// The player's current frame as a display at natural size shows it, with
// the picture's top-left corner at the client area's origin. Only the part
// under the region is converted.
class CurrentFramePicture : public PictureSource {
public:
    explicit CurrentFramePicture(const TMediaPlayer &player) : player_(player) {}

    ShownRegion shownRegion(const IntRect &orderedRegion) override
    {
        QPoint origin;
        const QImage part = player_.currentFramePart(toQRect(orderedRegion), origin);
        return ShownRegion{part, IntPoint{origin.x(), origin.y()}};
    }

private:
    const TMediaPlayer &player_;
};

}  // namespace strobilo
