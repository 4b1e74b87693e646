#pragma once

#include "core/film/FilmFacts.h"
#include "player/MediaPlayer.h"

#include <QString>

namespace strobilo::batch {

// Opens a film in the player and answers its facts; raises BadFilm with the
// player's reason, in English, when it cannot be opened.
FilmFacts openFilm(MediaPlayer &player, const QString &fileName);

// The frames per second a film was recorded at: its frame rate, as nothing
// read from the film says otherwise.
double filmCaptureFps(const FilmFacts &film);

}  // namespace strobilo::batch
