#include "batch/ErrorMessages.h"

#include "core/ImageLimits.h"

namespace strobilo::batch {

QString describe(const EImageTooLarge &error)
{
    const QString size = QStringLiteral("%1 x %2 pixels").arg(error.width()).arg(error.height());
    switch (error.reason()) {
    case EImageTooLarge::Reason::NoArea:
        return QStringLiteral("the image of %1 has no area").arg(size);
    case EImageTooLarge::Reason::OverLimit:
        return QStringLiteral("the image of %1 is too large (at most %2 pixels); choose a shorter scene, a larger "
                              "time lapse or a smaller excerpt")
            .arg(size)
            .arg(MaxImagePixels);
    case EImageTooLarge::Reason::OutOfMemory:
        return QStringLiteral("not enough memory for the image of %1").arg(size);
    }
    return QString::fromUtf8(error.what());
}

QString describe(const EFCreateError &error)
{
    switch (error.reason()) {
    case EFCreateError::Reason::CannotCreate:
        return error.systemReason().isEmpty()
                   ? QStringLiteral("cannot create %1").arg(error.fileName())
                   : QStringLiteral("cannot create %1: %2").arg(error.fileName(), error.systemReason());
    case EFCreateError::Reason::NotARegularFile:
        return QStringLiteral("%1 is not a regular file; only files are written").arg(error.fileName());
    case EFCreateError::Reason::IsTheInput:
        return QStringLiteral("%1 is the film being read; it would be overwritten").arg(error.fileName());
    }
    return QString::fromUtf8(error.what());
}

}  // namespace strobilo::batch
