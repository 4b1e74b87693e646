#pragma once

#include "core/film/PictureKeeper.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <future>
#include <memory>

#include <sys/types.h>

namespace strobilo {

// The folder temporary files go to: the system's, or, when the one TMPDIR
// names does not exist, that name, so that a refusal can say where it was.
QString temporaryFolder();

// Captured frames, each a record of the same number of bytes, kept in
// capture order for a later pass: the first ones in memory as far as a
// budget allows, the others in an unnamed temporary file. The memory held
// stays within the budget however large and however many the frames are,
// and nothing has to be decoded twice. Records for the file are written on
// threads of their own while the next ones are captured.
class FrameStore {
private:
    // The records bound for the file are spread over a few files in turn:
    // a file takes one write at a time, and the system's work of taking
    // the bytes in (about as costly as decoding them at 4K) then goes on
    // side by side.
    static constexpr std::size_t Files = 3;

public:
    // Records on their way to the files at the most: one a file being
    // written while the next is captured.
    static constexpr std::size_t BuffersToTheFile = Files + 1;

    // WorkingSpaceShort when the memory for the first records cannot be had.
    FrameStore(std::int64_t recordBytes, std::int64_t count, std::int64_t memoryBudget);
    ~FrameStore();
    FrameStore(const FrameStore &) = delete;
    FrameStore &operator=(const FrameStore &) = delete;

    // Records held in memory: the first ones.
    std::int64_t inMemory() const { return inMemory_; }

    // Where to capture record index: its own place when it is held in
    // memory, otherwise a buffer on its way to the file. Records come in
    // order.
    uchar *placeFor(std::int64_t index);
    // Keeps record index, captured where placeFor said.
    void keep(std::int64_t index);
    // Waits until every record kept is in the file and lets the buffers go;
    // before records are read back. placeFor, keep and this throw
    // WorkingSpaceShort, saying how many bytes the temporary file needs,
    // when the system refuses them.
    void finishWriting();

    // Record index where it is held in memory; null for one in the file.
    const uchar *heldRecord(std::int64_t index) const;
    // Copies span of record index, from memory or the file, to to.
    void copy(std::int64_t index, ByteSpan span, uchar *to) const;

private:
    std::size_t bufferOf(std::int64_t index) const { return std::size_t(index - inMemory_) % BuffersToTheFile; }
    // The file of record index and where in it the record lies.
    int fileOf(std::int64_t index) const { return files_[std::size_t(index - inMemory_) % Files]; }
    off_t offsetOf(std::int64_t index) const { return off_t((index - inMemory_) / std::int64_t(Files)) * recordBytes_; }
    void write(std::int64_t index, const uchar *record) const;

    std::int64_t recordBytes_;
    std::int64_t count_;
    std::int64_t inMemory_;
    QImage held_;  // the records in memory, one a row
    std::array<int, Files> files_{-1, -1, -1};
    std::array<std::unique_ptr<uchar[]>, BuffersToTheFile> buffers_;
    std::array<std::future<void>, BuffersToTheFile> writing_;
};

}  // namespace strobilo
