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
    saveFileSafely(fileName, input, [&](QIODevice &file) { return QImageWriter(&file, "png").write(image.pixels()); });
}

}  // namespace strobilo
