#pragma once

#include "core/image/ImageErrors.h"
#include "core/overlay/WorkingSpaceShort.h"

#include <QString>

namespace strobilo::batch {

// The core's errors as strobilo-batch words them.
QString describe(const ImageTooLarge &error);
QString describe(const FileWriteError &error);
QString describe(const WorkingSpaceShort &error);

}  // namespace strobilo::batch
