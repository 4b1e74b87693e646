#pragma once

#include "core/Errors.h"

#include <QString>

namespace strobilo::batch {

// The core's errors as strobilo-batch words them.
QString describe(const EImageTooLarge &error);
QString describe(const EFCreateError &error);

}  // namespace strobilo::batch
