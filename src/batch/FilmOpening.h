#pragma once

#include "player/MediaPlayer.h"

#include <QString>

namespace strobilo::batch {

// Opens a film in the player; raises BadFilm with the reason, in English,
// when it cannot be opened.
void openFilm(TMediaPlayer &player, const QString &fileName);

}  // namespace strobilo::batch
