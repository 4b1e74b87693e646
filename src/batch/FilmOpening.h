#pragma once

#include "player/MediaPlayer.h"

#include <QString>

namespace strobilo::batch {

// Opens a film in the player; on failure writes the reason to standard
// error and answers false.
bool openFilm(TMediaPlayer &player, const QString &fileName);

}  // namespace strobilo::batch
