/*
 * Picks the image format from the file name and hands the pixels to that format's writer. A BMP
 * goes whole to saveBmpFile, while a PNG is written by writePng inside saveFileSafely.
 */
#include "core/image/ImageFile.h"

#include "core/image/BmpFile.h"
#include "core/image/OutputFile.h"
#include "core/image/PngFile.h"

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

void saveImageFile(const StripImage &image, const QString &fileName, const QString &input)
{
    if (imageFileFormatFor(fileName) == ImageFileFormat::Bmp) {
        saveBmpFile(image, fileName, input);
        return;
    }
    // Checked before saveFileSafely makes its replacement file; raises std::invalid_argument, not
    // FileWriteError.
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    saveFileSafely(fileName, input, [&](QIODevice &file) { return writePng(image, file); });
}

}  // namespace strobilo
