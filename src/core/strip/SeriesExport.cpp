#include "core/strip/SeriesExport.h"

#include "core/image/ImageFile.h"
#include "core/image/ImageLimits.h"
#include "core/image/OutputFile.h"
#include "core/strip/SeriesNames.h"

#include <QDir>
#include <QRect>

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
    // Whatever lies outside the shown picture comes out black.
    return StripImage::fromRgb(requireAllocated(rgb.copy(wanted), wanted.size()), pixelFormat);
}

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
    int written = 0;
    for (;;) {
        const QString path = pathOf(written + 1);
        const StripImage frame = captureWholeFrame(pictures_, request.pictureRect, request.pixelFormat);
        try {
            saveImageFile(frame, path, request.film);
        } catch (const FileWriteError &error) {
            throw SeriesFileError(error, written);
        }
        ++written;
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
    return written;
}

}  // namespace strobilo
