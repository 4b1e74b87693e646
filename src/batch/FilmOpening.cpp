#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

bool openFilm(TMediaPlayer &player, const QString &fileName)
{
    player.FileName = fileName;
    try {
        player.Open();
        return true;
    } catch (const EMCIDeviceError &error) {
        std::fprintf(stderr, "strobilo-batch: %s: %s\n", qPrintable(fileName), error.what());
        return false;
    }
}

}  // namespace strobilo::batch
