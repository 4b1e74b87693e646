/*
 * Holds fixed-size records in one image, a row each, as far as a memory budget goes, and spreads
 * the rest over temporary files. For each record in turn the caller asks for a place, fills it and
 * keeps it; a record bound for a file is then written from its buffer on another thread. The
 * futures tie the two sides together: a buffer is handed out again once its last write is done,
 * and reading back from a file is refused until finishWriting has collected them all.
 */
#include "core/overlay/FrameStore.h"

#include "core/image/ImageErrors.h"
#include "core/image/ImageLimits.h"
#include "core/overlay/WorkingSpaceShort.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace strobilo {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// An unnamed file in the temporary folder: it goes with the process,
// however that ends.
int unnamedTemporaryFile()
{
    const QByteArray folder = QFile::encodeName(temporaryFolder());
    int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return file;
    // File systems without unnamed files: a named one, unlinked at once.
    QByteArray path = folder + "/strobilo-frames-XXXXXX";
    // The name is filled in within path itself, so the unlink below removes the file just made;
    // the descriptor stays usable without a name.
    file = ::mkostemp(path.data(), O_CLOEXEC);
    if (file >= 0)
        ::unlink(path.constData());
    return file;
}

}  // namespace

QString temporaryFolder()
{
    // Qt answers nothing for a folder that does not exist.
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
}

FrameStore::FrameStore(std::int64_t recordBytes, std::int64_t count, std::int64_t memoryBudget)
    : recordBytes_(recordBytes)
    , count_(count)
{
    // With a budget of 100 bytes, records of 30 and a count of 10, three records stay in memory.
    // The lower bound of 1 keeps an empty record from dividing by zero.
    inMemory_ = std::clamp<std::int64_t>(memoryBudget / std::max<std::int64_t>(recordBytes_, 1), 0, count);
    // One record a row of bytes: rows must stay within what an image's row may hold.
    if (recordBytes_ > std::numeric_limits<int>::max() / 8)
        inMemory_ = 0;
    if (inMemory_ > 0) {
        try {
            const QSize size{int(recordBytes_), int(inMemory_)};
            held_ = requireAllocated(QImage(size, QImage::Format_Grayscale8), size);
        } catch (const ImageTooLarge &) {
            throw WorkingSpaceShort(WorkingSpaceShort::Place::Memory, inMemory_ * recordBytes_);
        }
    }
}

FrameStore::~FrameStore()
{
    // The writes use the buffers and descriptors, so they must end before either goes. wait,
    // unlike get, does not rethrow a failed write, which must not leave a destructor.
    for (std::future<void> &write : writing_)
        if (write.valid())
            write.wait();
    for (const int file : files_)
        if (file >= 0)
            ::close(file);
}

uchar *FrameStore::placeFor(std::int64_t index)
{
    if (index < 0 || index >= count_)
        throw std::out_of_range("no such frame in the store");
    if (index < inMemory_)
        return held_.scanLine(int(index));
    const std::size_t buffer = bufferOf(index);
    // With 10 records in memory, record 14 reuses the buffer of record 10. get waits for that
    // write and throws its failure here, on the capturing thread.
    if (writing_[buffer].valid())
        writing_[buffer].get();
    if (!buffers_[buffer])
        buffers_[buffer] = std::make_unique_for_overwrite<uchar[]>(std::size_t(recordBytes_));
    return buffers_[buffer].get();
}

void FrameStore::keep(std::int64_t index)
{
    if (index < inMemory_)
        return;
    int &file = files_[std::size_t(index - inMemory_) % Files];
    if (file < 0 && (file = unnamedTemporaryFile()) < 0)
        throw WorkingSpaceShort(WorkingSpaceShort::Place::TemporaryFile, (count_ - inMemory_) * recordBytes_,
                                systemReason(errno));
    const std::size_t buffer = bufferOf(index);
    writing_[buffer] = std::async(std::launch::async, &FrameStore::write, this, index, buffers_[buffer].get());
}

void FrameStore::write(std::int64_t index, const uchar *record) const
{
    const auto *bytes = reinterpret_cast<const char *>(record);
    const int file = fileOf(index);
    // With 10 records in memory, record 17 is the eighth for the files: 7 % 3 gives file 1, and 7
    // / 3 puts it after two records there. Explicit offsets let two writes to one file overlap in
    // time.
    off_t at = offsetOf(index);
    for (std::int64_t left = recordBytes_; left > 0;) {
        const ssize_t written = ::pwrite(file, bytes, std::size_t(left), at);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of nothing sets no errno, so it is reported as a full disk.
        if (written <= 0)
            throw WorkingSpaceShort(WorkingSpaceShort::Place::TemporaryFile, (count_ - inMemory_) * recordBytes_,
                                    systemReason(written < 0 ? errno : ENOSPC));
        bytes += written;
        at += written;
        left -= written;
    }
}

void FrameStore::finishWriting()
{
    for (std::future<void> &write : writing_)
        if (write.valid())
            write.get();
    for (std::unique_ptr<uchar[]> &buffer : buffers_)
        buffer.reset();
}

const uchar *FrameStore::heldRecord(std::int64_t index) const
{
    if (index < 0 || index >= count_)
        throw std::out_of_range("no such frame in the store");
    return index < inMemory_ ? held_.constScanLine(int(index)) : nullptr;
}

void FrameStore::copy(std::int64_t index, ByteSpan span, uchar *to) const
{
    if (span.offset < 0 || span.length < 0 || span.offset + span.length > recordBytes_)
        throw std::out_of_range("no such span in the store");
    if (const uchar *held = heldRecord(index)) {
        std::copy_n(held + span.offset, span.length, to);
        return;
    }
    // A future stays valid until get is called, so even completed writes count here until
    // finishWriting has run.
    if (std::any_of(writing_.begin(), writing_.end(), [](const std::future<void> &write) { return write.valid(); }))
        throw std::logic_error("frame store: records are read back before they are all written");
    auto *bytes = reinterpret_cast<char *>(to);
    const int file = fileOf(index);
    off_t at = offsetOf(index) + off_t(span.offset);
    for (std::int64_t left = span.length; left > 0;) {
        const ssize_t read = ::pread(file, bytes, std::size_t(left), at);
        if (read < 0 && errno == EINTR)
            continue;
        // Zero bytes means the file ended before the span did, reported as an input/output error.
        if (read <= 0)
            throw std::runtime_error("frame store: cannot read back a frame: " + systemReason(read < 0 ? errno : EIO).toStdString());
        bytes += read;
        at += read;
        left -= read;
    }
}

}  // namespace strobilo
