#pragma once

#include "player/FfmpegHandles.h"

#include <QImage>
#include <QSize>

namespace strobilo {

// Turns decoded pictures into upright RGB32 images at the stream's natural
// size. Set up for speed: no scaling unless a picture changes size midway,
// an aligned target so the converter's vector paths apply, one conversion
// per picture handed out.
class FrameConverter {
public:
    // rotation: clockwise degrees that make the stored picture upright
    // (0, 90, 180 or 270).
    FrameConverter(int width, int height, int rotation);

    QSize uprightSize() const;
    QImage convert(const AVFrame *frame);

private:
    QImage targetImage();

    ScaleContextPtr scale_;
    QImage handedOut_[2];
    QImage unrotated_;
    int width_;
    int height_;
    int rotation_;
};

// The clockwise turn that shows a stream upright, from its display matrix.
int uprightRotation(const AVStream *stream);

}  // namespace strobilo
