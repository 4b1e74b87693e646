/*
 * Words the core's image, output and working space errors in English for standard error. Each
 * describe chooses its sentence by the error's reason or place and fills in the names and sizes
 * the error carries. A value that no case covers falls through the switch to the exception's own
 * what() text.
 */
#include "batch/ErrorMessages.h"

#include "core/image/ImageLimits.h"
#include "core/overlay/FrameStore.h"

#include <QLocale>

namespace strobilo::batch {

namespace {

QString describeFile(const FileWriteError &error)
{
    switch (error.reason()) {
    case FileWriteError::Reason::CannotCreate:
        // The system's reason is optional, and without it the colon goes too. Both strings are
        // passed to one arg call, which replaces them in a single pass, so a "%2" within a file
        // name stays as it is.
        return error.systemReason().isEmpty()
                   ? QStringLiteral("cannot create %1").arg(error.fileName())
                   : QStringLiteral("cannot create %1: %2").arg(error.fileName(), error.systemReason());
    case FileWriteError::Reason::NotARegularFile:
        return QStringLiteral("%1 is not a regular file; only files are written").arg(error.fileName());
    case FileWriteError::Reason::IsTheInput:
        return QStringLiteral("%1 is the film being read; it would be overwritten").arg(error.fileName());
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

QString describe(const ImageTooLarge &error)
{
    const QString size = QStringLiteral("%1 x %2 pixels").arg(error.width()).arg(error.height());
    switch (error.reason()) {
    case ImageTooLarge::Reason::NoArea:
        return QStringLiteral("the image of %1 has no area").arg(size);
    case ImageTooLarge::Reason::OverLimit:
        return QStringLiteral("the image of %1 is too large (at most %2 pixels); choose a shorter scene, a larger "
                              "time lapse or a smaller excerpt")
            .arg(size)
            .arg(MaxImagePixels);
    case ImageTooLarge::Reason::OutOfMemory:
        return QStringLiteral("not enough memory for the image of %1").arg(size);
    }
    return QString::fromUtf8(error.what());
}

QString describe(const FileWriteError &error)
{
    const QString text = describeFile(error);
    // The pointer form of the cast gives null for an ordinary write error, where the reference
    // form would throw.
    const auto *series = dynamic_cast<const SeriesFileError *>(&error);
    if (!series)
        return text;
    return text + (series->filesWritten() == 1 ? QStringLiteral("; the series stops after 1 file written")
                                               : QStringLiteral("; the series stops after %1 files written")
                                                     .arg(series->filesWritten()));
}

QString describe(const WorkingSpaceShort &error)
{
    // The C locale keeps the decimal point whatever the user's language. The traditional format
    // counts in steps of 1024, so 1536 bytes become "1.5 kB".
    const QString needed = QLocale::c().formattedDataSize(error.bytesNeeded(), 1, QLocale::DataSizeTraditionalFormat);
    // Brings its own leading space and brackets, so the sentences below append it directly and
    // show no gap when it is empty.
    const QString reason = error.systemReason().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.systemReason());
    switch (error.place()) {
    case WorkingSpaceShort::Place::Memory:
        return QStringLiteral("not enough memory: the run needs about %1%2").arg(needed, reason);
    case WorkingSpaceShort::Place::TemporaryFile:
        return QStringLiteral("no room for the frames' temporary file in %1: it needs %2%3")
            .arg(temporaryFolder(), needed, reason);
    }
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo::batch
