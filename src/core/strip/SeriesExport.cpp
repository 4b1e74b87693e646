#include "core/strip/SeriesExport.h"

#include "core/RowBands.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageLimits.h"
#include "core/image/OutputFile.h"
#include "core/image/PngFile.h"
#include "core/strip/SeriesNames.h"

#include <QBuffer>
#include <QDir>
#include <QRect>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace strobilo {

StripImage captureWholeFrame(PictureSource &pictures, const IntRect &pictureRect, std::int32_t pixelFormat)
{
    ensureImageCanBeCreated(pictureRect.right - pictureRect.left, pictureRect.bottom - pictureRect.top);
    const ShownRegion shown = pictures.shownRegion(pictureRect);
    const QRect wanted(pictureRect.left - shown.origin.x, pictureRect.top - shown.origin.y,
                       pictureRect.right - pictureRect.left, pictureRect.bottom - pictureRect.top);
    const QImage rgb = shown.picture.format() == QImage::Format_RGB32
                           ? shown.picture
                           : shown.picture.convertToFormat(QImage::Format_RGB32);
    // Whatever lies outside the shown picture comes out black. The usual
    // whole picture is converted as it is: the conversion makes the new
    // image anyway.
    if (wanted == rgb.rect())
        return StripImage::fromRgb(rgb, pixelFormat);
    return StripImage::fromRgb(requireAllocated(rgb.copy(wanted), wanted.size()), pixelFormat);
}

namespace {

// A PNG file's bytes, made in memory.
QByteArray encodedPng(const StripImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePng(image, buffer);
    return bytes;
}

// Writes the series' files in order on a thread of its own, so that the
// next frame is decoded while one is written. PNG costs more than
// decoding: each waiting frame's PNG is compressed on a core of its own
// meanwhile. At most mostWaiting_ frames wait; a file that cannot be
// written ends the writing there, and the next hand-over or finish()
// raises its SeriesFileError.
class SeriesFileWriter {
public:
    explicit SeriesFileWriter(QString film)
        : film_(std::move(film))
        , mostWaiting_(std::size_t(std::clamp(RowBands::offeredCores(), 2, MostCompressedAtOnce)))
        , thread_([this] { writeAll(); })
    {
    }
    ~SeriesFileWriter()
    {
        close();
    }
    SeriesFileWriter(const SeriesFileWriter &) = delete;
    SeriesFileWriter &operator=(const SeriesFileWriter &) = delete;

    void write(StripImage image, QString path)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.size() < mostWaiting_ || error_; });
        if (error_)
            std::rethrow_exception(error_);
        Waiting file{std::move(path), std::move(image), {}};
        if (imageFileFormatFor(file.path) == ImageFileFormat::Png && !file.image.isNull())
            file.png = std::async(std::launch::async, encodedPng, file.image);
        waiting_.push_back(std::move(file));
        changed_.notify_all();
    }

    // Waits for every file handed over; answers how many were written.
    int finish()
    {
        close();
        if (error_)
            std::rethrow_exception(error_);
        return written_;
    }

private:
    // Frames held waiting at the most, each a whole picture: a 1080p PNG's
    // compression gains little beyond eight cores.
    static constexpr int MostCompressedAtOnce = 8;

    struct Waiting {
        QString path;
        StripImage image;
        std::future<QByteArray> png;  // its bytes, where it is a PNG file
    };

    void save(Waiting &file)
    {
        if (!file.png.valid()) {
            saveImageFile(file.image, file.path, film_);
            return;
        }
        const QByteArray bytes = file.png.get();
        saveFileSafely(file.path, film_, [&](QIODevice &device) { return device.write(bytes) == bytes.size(); });
    }

    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void writeAll()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
            if (waiting_.empty())
                return;
            Waiting file = std::move(waiting_.front());
            waiting_.pop_front();
            changed_.notify_all();
            lock.unlock();
            std::exception_ptr error;
            try {
                save(file);
            } catch (const FileWriteError &e) {
                error = std::make_exception_ptr(SeriesFileError(e, written_));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error) {
                error_ = error;
                waiting_.clear();
                changed_.notify_all();
                return;
            }
            ++written_;
        }
    }

    const QString film_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t mostWaiting_;
    std::deque<Waiting> waiting_;
    bool closing_ = false;
    int written_ = 0;
    std::exception_ptr error_;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace

SeriesExport::SeriesExport(FrameStepper &player, PictureSource &pictures)
    : player_(player)
    , pictures_(pictures)
{
}

int SeriesExport::run(const SeriesRequest &request, const AfterFile &afterFile)
{
    ensureImageCanBeCreated(request.pictureRect.right - request.pictureRect.left,
                            request.pictureRect.bottom - request.pictureRect.top);
    const auto pathOf = [&](int number) {
        const QString name = seriesFileName(request.base, number, request.format);
        return request.folder.isEmpty() ? name : QDir(request.folder).filePath(name);
    };
    ensureOutputCanBeCreated(pathOf(1), request.film);
    const ExpectedFrames expected(player_, FrameSeries{request.scene.first, request.timeLapse, request.scene.last});
    player_.seekTo(request.scene.first);
    int shown = player_.position();
    SeriesFileWriter writer(request.film);
    for (int captured = 1;; ++captured) {
        writer.write(captureWholeFrame(pictures_, request.pictureRect, request.pixelFormat), pathOf(captured));
        if (afterFile && !afterFile())
            break;
        if (std::int64_t(shown) + request.timeLapse > request.scene.last)
            break;
        player_.stepBy(request.timeLapse);
        const int reached = player_.position();
        if (reached <= shown || reached > request.scene.last)
            break;
        shown = reached;
    }
    return writer.finish();
}

}  // namespace strobilo
