#pragma once

#include "player/MediaPlayer.h"

#include <QString>

#include <optional>

namespace strobilo::batch {

// Opens a film in the player; on failure writes the reason to standard
// error and answers nothing.
std::optional<FilmFacts> openFilm(MediaPlayer &player, const QString &fileName);

}  // namespace strobilo::batch
