#pragma once

#include <QImage>

#include <utility>

namespace strobilo {

// A frame's rows (Format_RGB888) for one pass down it: each is asked for
// once, top to bottom, and may be made only then, so that the one who asks
// reads it while it is still in the processor's cache.
class FrameRows {
public:
    virtual ~FrameRows() = default;
    // Row y, which holds until the next row is asked for.
    virtual const uchar *row(int y) = 0;
    // The whole frame, once every row has been asked for.
    virtual QImage frame() const = 0;
};

// The rows of a frame made whole beforehand.
class WholeFrameRows final : public FrameRows {
public:
    explicit WholeFrameRows(QImage frame) : frame_(std::move(frame)) {}
    const uchar *row(int y) override { return frame_.constScanLine(y); }
    QImage frame() const override { return frame_; }

private:
    QImage frame_;
};

}  // namespace strobilo
