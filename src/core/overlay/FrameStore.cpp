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
#include <stdexcept>

namespace strobilo {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// An unnamed file in the temporary folder: it goes with the process,
// however that ends.
int unnamedTemporaryFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return file;
    // File systems without unnamed files: a named one, unlinked at once.
    QByteArray path = folder + "/strobilo-frames-XXXXXX";
    file = ::mkostemp(path.data(), O_CLOEXEC);
    if (file >= 0)
        ::unlink(path.constData());
    return file;
}

}  // namespace

FrameStore::FrameStore(QSize frameSize, std::int64_t count, std::int64_t memoryBudget)
    : frameSize_(frameSize)
    , count_(count)
    , bytesPerLine_((3 * qsizetype(frameSize.width()) + 3) / 4 * 4)
{
    frameBytes_ = std::int64_t(bytesPerLine_) * frameSize.height();
    inMemory_ = std::clamp<std::int64_t>(memoryBudget / std::max<std::int64_t>(frameBytes_, 1), 0, count);
    if (inMemory_ > 0) {
        try {
            // Taking a large block page by page costs more than finding the
            // objects in it; one block lies in huge pages where offered.
            held_ = newLargeImage(QSize(frameSize.width(), int(frameSize.height() * inMemory_)), QImage::Format_RGB888);
        } catch (const ImageTooLarge &) {
            throw WorkingSpaceShort(WorkingSpaceShort::Place::Memory, inMemory_ * frameBytes_);
        }
    }
}

FrameStore::~FrameStore()
{
    if (file_ >= 0)
        ::close(file_);
}

QImage FrameStore::placeFor(std::int64_t index, QImage &spare)
{
    if (index < 0 || index >= count_)
        throw std::out_of_range("no such frame in the store");
    if (index < inMemory_)
        return QImage(held_.scanLine(int(index * frameSize_.height())), frameSize_.width(), frameSize_.height(),
                      bytesPerLine_, QImage::Format_RGB888);
    if (spare.size() != frameSize_ || spare.format() != QImage::Format_RGB888)
        spare = requireAllocated(QImage(frameSize_, QImage::Format_RGB888), frameSize_);
    // A view, not a copy sharing spare's pixels: writing to a shared image
    // would give it new memory for every frame.
    return QImage(spare.bits(), frameSize_.width(), frameSize_.height(), bytesPerLine_, QImage::Format_RGB888);
}

void FrameStore::keep(std::int64_t index, const QImage &frame)
{
    if (index < inMemory_)
        return;
    if (frame.bytesPerLine() != bytesPerLine_ || frame.size() != frameSize_)
        throw std::invalid_argument("frame not of the store's size");
    const std::int64_t needed = (count_ - inMemory_) * frameBytes_;
    if (file_ < 0 && (file_ = unnamedTemporaryFile()) < 0)
        throw WorkingSpaceShort(WorkingSpaceShort::Place::TemporaryFile, needed, systemReason(errno));
    const auto *bytes = reinterpret_cast<const char *>(frame.constBits());
    off_t at = off_t(index - inMemory_) * frameBytes_;
    for (std::int64_t left = frameBytes_; left > 0;) {
        const ssize_t written = ::pwrite(file_, bytes, std::size_t(left), at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw WorkingSpaceShort(WorkingSpaceShort::Place::TemporaryFile, needed,
                                    systemReason(written < 0 ? errno : ENOSPC));
        bytes += written;
        at += written;
        left -= written;
    }
}

QImage FrameStore::band(std::int64_t index, int top, int rows, QImage &into) const
{
    if (index < 0 || index >= count_ || top < 0 || rows < 1 || top + rows > frameSize_.height())
        throw std::out_of_range("no such band in the store");
    if (index < inMemory_)
        return QImage(held_.constScanLine(int(index * frameSize_.height() + top)), frameSize_.width(), rows,
                      bytesPerLine_, QImage::Format_RGB888);
    const QSize size(frameSize_.width(), rows);
    if (into.size() != size || into.format() != QImage::Format_RGB888)
        into = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    auto *bytes = reinterpret_cast<char *>(into.bits());
    off_t at = off_t(index - inMemory_) * frameBytes_ + off_t(top) * bytesPerLine_;
    for (std::int64_t left = std::int64_t(rows) * bytesPerLine_; left > 0;) {
        const ssize_t read = ::pread(file_, bytes, std::size_t(left), at);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            throw std::runtime_error("frame store: cannot read back a frame: " + systemReason(read < 0 ? errno : EIO).toStdString());
        bytes += read;
        at += read;
        left -= read;
    }
    return into;
}

}  // namespace strobilo
