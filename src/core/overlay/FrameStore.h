#pragma once

#include <QImage>

#include <cstdint>

namespace strobilo {

// Frames of one size, Format_RGB888, kept in capture order for a later
// pass: the first ones in memory as far as a budget allows, the others in
// an unnamed temporary file. The memory held stays within the budget
// however large and however many the frames are, and nothing has to be
// decoded twice.
class FrameStore {
public:
    // WorkingSpaceShort when the memory for the first frames cannot be had.
    FrameStore(QSize frameSize, std::int64_t count, std::int64_t memoryBudget);
    ~FrameStore();
    FrameStore(const FrameStore &) = delete;
    FrameStore &operator=(const FrameStore &) = delete;

    QSize frameSize() const { return frameSize_; }
    std::int64_t count() const { return count_; }
    std::int64_t inMemory() const { return inMemory_; }
    // Bytes of one frame as it is held, rows padded as QImage lays them out.
    std::int64_t frameBytes() const { return frameBytes_; }

    // The image to capture frame index into: its own place when it is held
    // in memory, otherwise spare (made when it is not of the frame's size).
    QImage placeFor(std::int64_t index, QImage &spare);
    // Keeps frame index, captured into what placeFor gave; frames come in
    // order. WorkingSpaceShort, saying how many bytes the temporary file
    // needs, when the system refuses them.
    void keep(std::int64_t index, const QImage &frame);

    // Rows [top, top + rows) of frame index: a view of its memory, or read
    // from the file into into (made when it is not of the band's size).
    QImage band(std::int64_t index, int top, int rows, QImage &into) const;
    QImage frame(std::int64_t index, QImage &into) const { return band(index, 0, frameSize_.height(), into); }

private:
    QSize frameSize_;
    std::int64_t count_;
    std::int64_t inMemory_;
    std::int64_t frameBytes_;
    qsizetype bytesPerLine_;
    QImage held_;  // the frames in memory, one below the other
    int file_ = -1;
};

}  // namespace strobilo
