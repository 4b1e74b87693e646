/*
 * Supplies the default for players that cannot keep stored pictures.
 */
#include "core/film/FilmPlayer.h"

#include "core/film/PictureKeeper.h"

namespace strobilo {

std::unique_ptr<PictureKeeper> FilmPlayer::pictureKeeper(const QRect &) const
{
    return nullptr;
}

}  // namespace strobilo
