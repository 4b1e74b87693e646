/*
 * Joins place, byte count and any system reason into one message, and keeps the three values apart
 * so a handler need not parse it; the reason goes in last, so percent signs in it are not taken
 * for placeholders.
 */
#include "core/overlay/WorkingSpaceShort.h"

namespace strobilo {

WorkingSpaceShort::WorkingSpaceShort(Place place, std::int64_t bytesNeeded, const QString &systemReason)
    : std::runtime_error(QStringLiteral("%1: %2 bytes needed%3")
                             .arg(place == Place::Memory ? QStringLiteral("out of memory")
                                                         : QStringLiteral("no room for the temporary file"))
                             .arg(bytesNeeded)
                             .arg(systemReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(systemReason))
                             .toStdString())
    , place_(place)
    , bytesNeeded_(bytesNeeded)
    , systemReason_(systemReason)
{
}

}  // namespace strobilo
