#include "ui/common/ErrorTexts.h"

#include "core/Errors.h"
#include "core/ImageLimits.h"

namespace strobilo {

namespace {

QString imageText(const EImageTooLarge &error)
{
    switch (error.reason()) {
    case EImageTooLarge::Reason::NoArea:
        return QStringLiteral("Das Bild mit %1 × %2 Pixeln hat keine Fläche und kann nicht erstellt werden.")
            .arg(error.width())
            .arg(error.height());
    case EImageTooLarge::Reason::OverLimit:
        return QStringLiteral("Das Bild mit %1 × %2 Pixeln ist zu groß und kann nicht erstellt werden "
                              "(höchstens %3 Pixel). Bitte eine kürzere Szene, einen größeren Zeitraffer "
                              "oder einen kleineren Ausschnitt wählen.")
            .arg(error.width())
            .arg(error.height())
            .arg(MaxImagePixels);
    case EImageTooLarge::Reason::OutOfMemory:
        return QStringLiteral("Für das Bild mit %1 × %2 Pixeln ist nicht genug Speicher frei.")
            .arg(error.width())
            .arg(error.height());
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

QString errorText(const std::exception &error)
{
    if (const auto *image = dynamic_cast<const EImageTooLarge *>(&error))
        return imageText(*image);
    // Whatever kept the file from being written, the window names only the file.
    if (const auto *file = dynamic_cast<const EFCreateError *>(&error))
        return QStringLiteral("Datei %1 kann nicht erstellt werden").arg(file->fileName());
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo
