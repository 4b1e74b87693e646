/*
 * Adds every seek, step and picture request to one public counter, so a test can prove that work
 * was refused before the player was asked for anything; reading position() costs nothing. Every
 * picture is the same gray 8 x 8 square, whatever rectangle is passed.
 */
#pragma once

#include "core/strip/StripCapture.h"

#include <QImage>

namespace strobilo::testing {

// Counts what a series asks of the player and its pictures.
class CountingPlayer : public FrameStepper, public PictureSource {
public:
    void seekTo(int frame) override
    {
        ++requests;
        position_ = frame;
    }
    void stepBy(int frames) override
    {
        ++requests;
        position_ += frames;
    }
    int position() const override { return position_; }
    ShownRegion shownRegion(const IntRect &) override
    {
        ++requests;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        return ShownRegion{picture, IntPoint{}};
    }
    int requests = 0;

private:
    int position_ = 0;
};

}  // namespace strobilo::testing
