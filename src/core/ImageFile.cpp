/*
 * Saves a strip image as PNG or BMP, the ending of the file name alone deciding which.
 * saveImageFile is the way in: it passes BMP files on to saveBmpFile and writes PNG files here,
 * raising EFCreateError when the write fails.
 */
#include "core/ImageFile.h"

#include "core/BmpFile.h"

#include <QImageWriter>
#include <QSaveFile>

namespace strobilo {

ImageFileFormat imageFileFormatFor(const QString &fileName)
{
    // Any other name, even one without an ending, means BMP; STRIP.PNG counts as PNG.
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

// Qt's PNG writer keeps an indexed image's colour table as the palette and
// writes RGB888 as plain RGB, so the file holds exactly the image's pixels.
void savePngFile(const StripImage &image, const QString &fileName)
{
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    // QSaveFile writes to a temporary file and renames it in commit(), so leaving early by an
    // exception keeps an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(fileName, EFCreateError::Reason::CannotCreate, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image.pixels())) {
        // Read before cancelWriting(), which changes the file's state; a device error says more
        // than the writer's general one.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        file.cancelWriting();
        throw EFCreateError(fileName, EFCreateError::Reason::CannotCreate, reason);
    }
    if (!file.commit())
        throw EFCreateError(fileName, EFCreateError::Reason::CannotCreate, file.errorString());
}

}  // namespace

void saveImageFile(const StripImage &image, const QString &fileName)
{
    if (imageFileFormatFor(fileName) == ImageFileFormat::Png)
        savePngFile(image, fileName);
    else
        saveBmpFile(image, fileName);
}

}  // namespace strobilo
