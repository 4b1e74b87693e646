#pragma once

#include "core/film/FilmError.h"

#include <QString>

namespace strobilo {

// The user's words for why a film could not be opened or used.
QString germanReason(const FilmError &error);

// Why the film fileName could not be opened, for someone who knows nothing
// of codecs: what is wrong in plain words, then on a line of its own the
// film library's reason where it gave one. Lines are separated by single
// carriage returns.
QString filmLoadFailureText(const FilmError &error, const QString &fileName);

}  // namespace strobilo
