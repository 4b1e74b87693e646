#pragma once

#include "core/strip/StripPlan.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace strobilo {

// How far a pixel's colour lies from the background's: the sum of the
// absolute differences of red, green and blue (0 to 765).
inline int colourDistance(const uchar *a, const uchar *b)
{
    // Written with abs, the loops over rows become vector code of half the
    // instructions of compares and selects.
    return std::abs(int(a[0]) - b[0]) + std::abs(int(a[1]) - b[1]) + std::abs(int(a[2]) - b[2]);
}

// The least distance the automatic threshold takes: about ten levels a
// channel, above what a clean film's compression leaves.
inline constexpr int MinAutomaticThreshold = 30;

// A threshold robust to sensor noise and compression: four times the
// median distance of the sampled frames' pixels from the background, at
// least MinAutomaticThreshold. Most pixels of a frame show the background,
// so the median measures their noise and ignores the object.
int automaticThreshold(const std::vector<QImage> &sample, const QImage &background);

// The same threshold, with the distances gathered piece by piece (a band
// of rows of the frames and the background at a time).
class NoiseLevel {
public:
    // frame and background: Format_RGB888, of one size.
    void add(const QImage &frame, const QImage &background);
    // The distances another gathered, as if added here.
    void add(const NoiseLevel &other);
    int threshold() const;

private:
    static constexpr std::size_t Distances = 766;
    // Most pixels fall on the same few distances; counting them in four
    // histograms in turn spares each count waiting for the one before.
    static constexpr std::size_t Histograms = 4;
    std::array<std::int64_t, Histograms * Distances> counts_{};
    std::int64_t total_ = 0;
};

// One 8-connected part of a mask's object pixels.
struct ObjectPart {
    IntRect bounds;
    IntPoint centre;  // of mass, rounded to the nearest pixel
};

// The pixels of one frame that show the moving object: one byte a pixel,
// 1 for the object.
class ObjectMask {
public:

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return count_ == 0; }
    bool contains(int x, int y) const { return bits_[index(x, y)] != 0; }
    // Row y's bytes, width() of them.
    const std::uint8_t *row(int y) const { return bits_.data() + index(0, y); }
    // The smallest rectangle holding every object pixel; empty without one.
    IntRect bounds() const { return bounds_; }
    // The object's centre of mass, rounded to the nearest pixel.
    IntPoint centre() const;
    // Where several things moved, the largest of them; of parts equally
    // large, the one reached first row by row. Found with the object, on
    // the finder's core, so that whoever places it does not wait for it.
    const ObjectPart &largestPart() const { return largest_; }

private:
    friend class ObjectFinder;

    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
    IntRect bounds_;
    std::int64_t count_ = 0;
    std::int64_t sumX_ = 0;
    std::int64_t sumY_ = 0;
    ObjectPart largest_;
};

// The 8-connected parts of the object pixels of a band of a mask's rows,
// as findBand finds them, to be joined with those of the bands beside it.
class FoundBand {
public:
    bool empty() const { return count_ == 0; }
    // The columns that hold the band's object pixels.
    int left() const { return left_; }
    int right() const { return right_; }

private:
    friend class ObjectFinder;

    struct Part {
        std::int64_t count = 0, sumX = 0, sumY = 0;
        IntRect bounds;
        void add(const Part &other);
    };
    // A run of object pixels in the band's first or last row, and its part.
    struct EdgeRun {
        int left, right;  // right exclusive
        std::size_t part;
    };
    struct Run {
        int y, left, right;
    };

    void gather(const ObjectMask &mask, int top, int bottom);

    int top_ = 0, bottom_ = 0;
    std::int64_t count_ = 0;
    int left_ = 0, right_ = 0;
    // In the order of their first runs, row by row.
    std::vector<Part> parts_;
    std::vector<EdgeRun> firstRuns_, lastRuns_;
    // Working memory kept from band to band.
    std::vector<Run> runs_;
    std::vector<std::size_t> parent_, partOf_;
};

// Finds the moving object in frame after frame against one background,
// reusing its working memory from frame to frame. One finder serves one
// thread at a time.
class ObjectFinder {
public:
    // background: Format_RGB888.
    ObjectFinder(QImage background, int threshold);
    ~ObjectFinder();
    ObjectFinder(ObjectFinder &&) noexcept;
    ObjectFinder &operator=(ObjectFinder &&) noexcept;

    // Pixels farther than the threshold from the background, with specks of
    // less than 3 x 3 pixels taken away (an opening), then grown by up to two
    // pixels into neighbours farther than half the threshold, so that the
    // object's soft edge stays with it. frame: Format_RGB888, the
    // background's size. The answer holds until the next call.
    const ObjectMask &find(const QImage &frame);
    // The same into a mask of the caller's, which may hold an earlier
    // frame's object.
    void find(const QImage &frame, ObjectMask &into);
    // Mask rows [top, bottom) alone, into a mask of the background's size
    // (see prepare) whose other rows others may find: the filters reach
    // BandReach rows beyond, which rows holds as well as far as the
    // picture goes; its row 0 is frame row firstRow. into keeps its last
    // bounds until settled (settleFound) once every band of it is found.
    static constexpr int BandReach = 4;
    void findBand(const QImage &rows, int firstRow, ObjectMask &into, int top, int bottom, FoundBand &found);
    // Settles a mask from its bands, found top to bottom, which cover it.
    static void settleFound(ObjectMask &mask, const std::vector<FoundBand> &bands);
    // Sizes a mask for bands of frames of the background's size.
    void prepare(ObjectMask &mask) const;

private:
    struct Steps;

    QImage background_;
    int threshold_;
    ObjectMask mask_;
    // A few rows of each step of the filters.
    std::unique_ptr<Steps> steps_;
};

}  // namespace strobilo
