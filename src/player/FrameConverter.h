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

    // A band of whole upright rows holding at least rows [top, bottom),
    // pixel for pixel as convert() gives them; part.top is the upright row
    // of its first line. Costs a fraction of a whole conversion when the
    // band is narrow.
    struct Part {
        QImage image;
        int top = 0;
    };
    Part convertPart(const AVFrame *frame, int top, int bottom);

private:
    QImage targetImage();
    QImage partTarget(int height);

    ScaleContextPtr scale_;
    ScaleContextPtr partScale_;
    QImage partImage_;
    QImage handedOut_[2];
    QImage unrotated_;
    int width_;
    int height_;
    int rotation_;
};

// The clockwise turn that shows a stream upright, from its display matrix.
int uprightRotation(const AVStream *stream);

}  // namespace strobilo
