#include "core/image/ImageFile.h"

#include "core/image/BmpFile.h"
#include "core/image/OutputFile.h"

#include <QImageWriter>

namespace strobilo {

ImageFileFormat imageFileFormatFor(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? ImageFileFormat::Png
                                                                           : ImageFileFormat::Bmp;
}

QString imageFileSuffix(ImageFileFormat format)
{
    return format == ImageFileFormat::Png ? QStringLiteral("png") : QStringLiteral("bmp");
}

QStringList imageFileFilters()
{
    return {QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG (*.png)")};
}

namespace {

constexpr int PngQuality = 70;

}  // namespace

void saveImageFile(const StripImage &image, const QString &fileName, const QString &input)
{
    if (imageFileFormatFor(fileName) == ImageFileFormat::Bmp) {
        saveBmpFile(image, fileName, input);
        return;
    }
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    // Qt's PNG writer keeps an indexed image's colour table as the palette
    // and writes RGB888 as plain RGB, so the file holds exactly the pixels.
    // Quality 70 is zlib level 2 in Qt's writer (its compression option
    // stores the data uncompressed): on 1920 x 1080 frames a 24-bit file
    // takes about 30 % and an 8-bit one 75 % less time than at zlib's
    // default level, for files about 11 % and 25 % larger, still smaller
    // than FFmpeg's own PNG files of the same frames.
    saveFileSafely(fileName, input, [&](QIODevice &file) {
        QImageWriter writer(&file, "png");
        writer.setQuality(PngQuality);
        return writer.write(image.pixels());
    });
}

}  // namespace strobilo
