#include "core/ImageLimits.h"

#include <QString>

namespace strobilo {

void ensureImageCanBeCreated(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw EImageTooLarge(QStringLiteral("Das Bild mit %1 × %2 Pixeln hat keine Fläche und kann nicht erstellt werden.")
                                 .arg(width)
                                 .arg(height)
                                 .toStdString());
    if (width > MaxImagePixels || height > MaxImagePixels || width * height > MaxImagePixels)
        throw EImageTooLarge(
            QStringLiteral("Das Bild mit %1 × %2 Pixeln ist zu groß und kann nicht erstellt werden "
                           "(höchstens %3 Pixel). Bitte eine kürzere Szene, einen größeren Zeitraffer "
                           "oder einen kleineren Ausschnitt wählen.")
                .arg(width)
                .arg(height)
                .arg(MaxImagePixels)
                .toStdString());
}

QImage requireAllocated(QImage image, QSize wanted)
{
    if (image.isNull())
        throw EImageTooLarge(QStringLiteral("Für das Bild mit %1 × %2 Pixeln ist nicht genug Speicher frei.")
                                 .arg(wanted.width())
                                 .arg(wanted.height())
                                 .toStdString());
    return image;
}

}  // namespace strobilo
