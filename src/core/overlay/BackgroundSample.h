#pragma once

#include <QImage>

#include <vector>

namespace strobilo {

// The still background of a run of frames: per pixel and channel the median
// of an even sample of them. The sample has a fixed most size, so the
// memory it holds stays bounded however many frames there are.
class BackgroundSample {
public:
    static constexpr int MaxFrames = 32;

    // Which of count frames (indices in capture order) the sample takes:
    // all of them up to MaxFrames, otherwise MaxFrames spread evenly from
    // the first to the last, so that a run ended early still has its first.
    static std::vector<int> sampledIndices(int count);

    // Frames are Format_RGB888, all of one size.
    void add(const QImage &frame);
    const std::vector<QImage> &frames() const { return frames_; }

    // Per pixel and channel the median of the frames added (the lower of the
    // two middle values for an even number), as Format_RGB888, its rows
    // shared out between so many cores.
    QImage median(int cores = 2) const;

private:
    std::vector<QImage> frames_;
};

}  // namespace strobilo
