#pragma once

#include "core/film/FilmError.h"

#include <QString>

namespace strobilo {

// The user's words for why a film could not be opened or used.
QString germanReason(const FilmError &error);

}  // namespace strobilo
