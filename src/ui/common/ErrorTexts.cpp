#include "ui/common/ErrorTexts.h"

#include "core/image/ImageErrors.h"
#include "core/image/ImageLimits.h"
#include "core/paper/PaperLayout.h"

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

}  // namespace

QString errorText(const std::exception &error)
{
    if (const auto *image = dynamic_cast<const ImageTooLarge *>(&error))
        return imageText(*image);
    // Whatever kept the file from being written, the window names only the file.
    if (const auto *file = dynamic_cast<const FileWriteError *>(&error))
        return QStringLiteral("Datei %1 kann nicht erstellt werden").arg(file->fileName());
    if (const auto *paper = dynamic_cast<const PictureTooLargeForPaper *>(&error))
        return QStringLiteral("Bei dieser Auflösung ist das Bild %1 × %2 mm groß und passt nicht auf die Seite")
            .arg(QLocale(QLocale::German).toString(paper->widthMm, 'f', 1),
                 QLocale(QLocale::German).toString(paper->heightMm, 'f', 1));
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo
