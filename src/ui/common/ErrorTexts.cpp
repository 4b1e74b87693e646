/*
 * Turns a caught exception into the German sentence the windows show. errorText() finds the
 * concrete type by dynamic_cast and passes it to the helper for that type, which fills in sizes,
 * file names or amounts from the error's own fields. Errors of other types keep their what() text,
 * read as UTF-8.
 */
#include "ui/common/ErrorTexts.h"

#include "core/image/ImageErrors.h"
#include "core/image/ImageLimits.h"
#include "core/overlay/FrameStore.h"
#include "core/overlay/WorkingSpaceShort.h"
#include "core/paper/PaperLayout.h"

#include <QDir>
#include <QLocale>

#include <cerrno>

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
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // when a new reason is left out.
    return QString::fromUtf8(error.what());
}

// The system's reasons a save meets in practice, in German; any other in
// the system's own words.
QString germanSystemReason(const FileWriteError &error)
{
    switch (error.systemError()) {
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei wäre größer, als das System erlaubt");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EROFS: return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    // A save creates its file, so "no such entry" points to a missing folder on the path rather
    // than to the file.
    case ENOENT: return QStringLiteral("Der Ordner existiert nicht");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang");
    case ELOOP: return QStringLiteral("Zu viele symbolische Verknüpfungen");
    case EIO: return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    default: return error.systemReason();
    }
}

// Builds the text in up to three parts: the file, the reason and, for a picture series, how many
// files were written. Three files written before a full disk give "Datei … kann nicht erstellt
// werden: Auf dem Datenträger ist kein Platz mehr frei. 3 Bilder der Serie wurden gespeichert",
// with no full stop at the end.
QString fileText(const FileWriteError &error)
{
    QString text = QStringLiteral("Datei %1 kann nicht erstellt werden").arg(error.fileName());
    const QString reason = germanSystemReason(error);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    if (const auto *series = dynamic_cast<const SeriesFileError *>(&error)) {
        const int written = series->filesWritten();
        // Zero, one and more need their own German wording. The count is filled into its own piece
        // before that is appended, so a percent sign in the file name cannot be mistaken for a
        // marker.
        text += written == 0   ? QStringLiteral(". Kein Bild der Serie wurde gespeichert")
                : written == 1 ? QStringLiteral(". 1 Bild der Serie wurde gespeichert")
                               : QStringLiteral(". %1 Bilder der Serie wurden gespeichert").arg(written);
    }
    return text;
}

QString workingSpaceText(const WorkingSpaceShort &error)
{
    // The traditional format counts in steps of 1024, with one decimal and a German comma: 1572864
    // bytes read "1,5 MB".
    const QString needed = QLocale(QLocale::German).formattedDataSize(error.bytesNeeded(), 1,
                                                                      QLocale::DataSizeTraditionalFormat);
    if (error.place() == WorkingSpaceShort::Place::Memory)
        return QStringLiteral("Nicht genug Speicher frei: Der Lauf braucht etwa %1.").arg(needed);
    // Both values go into one arg() call, which replaces the markers in a single pass. In chained
    // calls, a folder name containing "%2" would be filled in with the size.
    return QStringLiteral("Kein Platz für die Zwischendatei der Bilder in %1: Sie braucht %2.")
        .arg(QDir::toNativeSeparators(temporaryFolder()), needed);
}

}  // namespace

QString errorText(const std::exception &error)
{
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so the
    // checks simply fall through to the next type.
    if (const auto *image = dynamic_cast<const ImageTooLarge *>(&error))
        return imageText(*image);
    if (const auto *space = dynamic_cast<const WorkingSpaceShort *>(&error))
        return workingSpaceText(*space);
    if (const auto *file = dynamic_cast<const FileWriteError *>(&error))
        return fileText(*file);
    // Millimetres are shown with one decimal and a comma, so 250.5 reads "250,5".
    if (const auto *paper = dynamic_cast<const PictureTooLargeForPaper *>(&error))
        return QStringLiteral("Bei dieser Auflösung ist das Bild %1 × %2 mm groß und passt nicht auf die Seite")
            .arg(QLocale(QLocale::German).toString(paper->widthMm, 'f', 1),
                 QLocale(QLocale::German).toString(paper->heightMm, 'f', 1));
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo
