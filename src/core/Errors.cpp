/*
 * Turns a refused image size or a failed file write into an exception whose what() is one readable
 * line, while its fields keep the separate parts for the caller. The reason picks the opening
 * words through one of two lookup functions.
 */
#include "core/Errors.h"

namespace strobilo {

namespace {

const char *imageNote(EImageTooLarge::Reason reason)
{
    switch (reason) {
    case EImageTooLarge::Reason::NoArea:
        return "image without area";
    case EImageTooLarge::Reason::OverLimit:
        return "image over the pixel limit";
    case EImageTooLarge::Reason::OutOfMemory:
        return "no memory for image";
    }
    // Reached just when reason holds a value outside the enumeration, since each case above
    // returns.
    return "image refused";
}

const char *fileNote(EFCreateError::Reason reason)
{
    switch (reason) {
    case EFCreateError::Reason::CannotCreate:
        return "cannot create";
    case EFCreateError::Reason::NotARegularFile:
        return "not a regular file";
    case EFCreateError::Reason::IsTheInput:
        return "output is the input";
    }
    return "cannot write";
}

}  // namespace

EImageTooLarge::EImageTooLarge(Reason reason, std::int64_t width, std::int64_t height)
    : std::runtime_error(QStringLiteral("%1: %2 x %3").arg(QLatin1String(imageNote(reason))).arg(width).arg(height).toStdString())
    , reason_(reason)
    , width_(width)
    , height_(height)
{
}

// The three-argument arg() fills its places in one pass, so a file name that itself contains %3
// stays intact. An empty systemReason drops the colon too.
EFCreateError::EFCreateError(const QString &fileName, Reason reason, const QString &systemReason)
    : std::runtime_error(
          QStringLiteral("%1: %2%3")
              .arg(QLatin1String(fileNote(reason)), fileName, systemReason.isEmpty() ? QString() : ": " + systemReason)
              .toStdString())
    , fileName_(fileName)
    , reason_(reason)
    , systemReason_(systemReason)
{
}

}  // namespace strobilo
