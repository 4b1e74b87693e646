#pragma once

#include "player/FfmpegHandles.h"

#include <QImage>
#include <QSize>

#include <array>
#include <optional>
#include <vector>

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
    // A converter of its own for the same pictures, for another thread.
    FrameConverter twin() const { return FrameConverter(width_, height_, rotation_); }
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

    // The stored rows [first, end) convertPart converts for upright rows
    // [top, bottom) of frame; nothing when it converts the whole picture.
    // The band of a narrower range of rows lies within it.
    struct RowBand {
        int first = 0;
        int end = 0;
        // How far each plane's rows are subsampled (-1: a palette).
        std::array<int, 4> shifts = {};
    };
    std::optional<RowBand> bandFor(const AVFrame *frame, int top, int bottom) const;
    // Converts a band of rows of a picture of frame's kind as convertPart
    // does, into the first rows of target (RGB32, made anew when it is not
    // the picture's width or has too few rows): sources point to each
    // plane's row that lies at band.first (a palette at its start). The
    // answer shares target's memory, so it holds until target is used again.
    Part convertBandInto(const uint8_t *const sources[4], const int linesizes[4], AVPixelFormat format, RowBand band,
                         QImage &target);

private:
    QImage targetImage();
    QImage partTarget(int height);
    bool convertRows(const uint8_t *const sources[4], const int linesizes[4], AVPixelFormat format, QImage &target);
    SwsContext *partScale(AVPixelFormat format, int rows);
    Part upright(const QImage &rows, RowBand band) const;

    ScaleContextPtr scale_;
    // One context for each height of band: the bands of an excerpt differ
    // at its ends, and setting a context up anew for each costs
    // allocations, page faults and, with other threads running, a flush of
    // every core's address cache.
    struct PartScale {
        AVPixelFormat format;
        int rows;
        ScaleContextPtr context;
    };
    std::vector<PartScale> partScales_;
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
