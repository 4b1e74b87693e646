#include "ui/common/ErrorTexts.h"

#include "core/image/ImageErrors.h"
#include "core/image/ImageLimits.h"
#include "core/overlay/WorkingSpaceShort.h"

#include <QDir>
#include <QLocale>

namespace strobilo {

namespace {

QString imageText(const ImageTooLarge &error)
{
    switch (error.reason()) {
    case ImageTooLarge::Reason::NoArea:
        return QStringLiteral("Das Bild mit %1 × %2 Pixeln hat keine Fläche und kann nicht erstellt werden.")
            .arg(error.width())
            .arg(error.height());
    case ImageTooLarge::Reason::OverLimit:
        return QStringLiteral("Das Bild mit %1 × %2 Pixeln ist zu groß und kann nicht erstellt werden "
                              "(höchstens %3 Pixel). Bitte eine kürzere Szene, einen größeren Zeitraffer "
                              "oder einen kleineren Ausschnitt wählen.")
            .arg(error.width())
            .arg(error.height())
            .arg(MaxImagePixels);
    case ImageTooLarge::Reason::OutOfMemory:
        return QStringLiteral("Für das Bild mit %1 × %2 Pixeln ist nicht genug Speicher frei.")
            .arg(error.width())
            .arg(error.height());
    }
    return QString::fromUtf8(error.what());
}

QString workingSpaceText(const WorkingSpaceShort &error)
{
    const QString needed = QLocale(QLocale::German).formattedDataSize(error.bytesNeeded(), 1,
                                                                      QLocale::DataSizeTraditionalFormat);
    if (error.place() == WorkingSpaceShort::Place::Memory)
        return QStringLiteral("Nicht genug Speicher frei: Der Lauf braucht etwa %1.").arg(needed);
    return QStringLiteral("Kein Platz für die Zwischendatei der Bilder in %1: Sie braucht %2.")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), needed);
}

}  // namespace

QString errorText(const std::exception &error)
{
    if (const auto *image = dynamic_cast<const ImageTooLarge *>(&error))
        return imageText(*image);
    if (const auto *space = dynamic_cast<const WorkingSpaceShort *>(&error))
        return workingSpaceText(*space);
    // Whatever kept the file from being written, the window names only the file.
    if (const auto *file = dynamic_cast<const FileWriteError *>(&error))
        return QStringLiteral("Datei %1 kann nicht erstellt werden").arg(file->fileName());
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo
