#pragma once

#include "player/MediaPlayer.h"

#include <QString>

namespace strobilo::batch {

// Opens a film in the player; raises BadFilm with the reason, in English,
// when it cannot be opened.
void openFilm(TMediaPlayer &player, const QString &fileName);

// The frames per second an open film was recorded at: its frame rate, as
// nothing read from the film says otherwise.
double filmCaptureFps(const TMediaPlayer &player);

}  // namespace strobilo::batch
