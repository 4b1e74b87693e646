/*
 * Turns a reason and its details into the what() note of an error, and keeps the same details as
 * fields so that callers need not parse the text. A reason outside the enumerators gets a general
 * note.
 */
#include "core/image/ImageErrors.h"

#include <cstring>
#include <locale.h>

namespace strobilo {

namespace {

const char *imageNote(ImageTooLarge::Reason reason)
{
    switch (reason) {
    case ImageTooLarge::Reason::NoArea:
        return "image without area";
    case ImageTooLarge::Reason::OverLimit:
        return "image over the pixel limit";
    case ImageTooLarge::Reason::OutOfMemory:
        return "no memory for image";
    }
    return "image refused";
}

const char *fileNote(FileWriteError::Reason reason)
{
    switch (reason) {
    case FileWriteError::Reason::CannotCreate:
        return "cannot create";
    case FileWriteError::Reason::NotARegularFile:
        return "not a regular file";
    case FileWriteError::Reason::IsTheInput:
        return "output is the input";
    }
    return "cannot write";
}

}  // namespace

ImageTooLarge::ImageTooLarge(Reason reason, std::int64_t width, std::int64_t height)
    : std::runtime_error(QStringLiteral("%1: %2 x %3").arg(QLatin1String(imageNote(reason))).arg(width).arg(height).toStdString())
    , reason_(reason)
    , width_(width)
    , height_(height)
{
}

// All three arguments go in at one pass, so a "%3" inside a file name is left as it stands. For
// out.bmp and "File exists" the note reads "cannot create: out.bmp: File exists".
FileWriteError::FileWriteError(const QString &fileName, Reason reason, const QString &systemReason)
    : std::runtime_error(
          QStringLiteral("%1: %2%3")
              .arg(QLatin1String(fileNote(reason)), fileName, systemReason.isEmpty() ? QString() : ": " + systemReason)
              .toStdString())
    , fileName_(fileName)
    , reason_(reason)
    , systemReason_(systemReason)
{
}

FileWriteError FileWriteError::fromSystemError(const QString &fileName, int error)
{
    // Only this call uses the C locale; the process keeps its own. If newlocale fails, strerror
    // words the error in the current locale.
    const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString reason = QString::fromLocal8Bit(english ? strerror_l(error, english) : std::strerror(error));
    if (english)
        freelocale(english);
    FileWriteError refusal(fileName, Reason::CannotCreate, reason);
    // The constructor takes no errno, so errors built directly keep 0.
    refusal.systemError_ = error;
    return refusal;
}

}  // namespace strobilo
