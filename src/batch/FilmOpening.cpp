#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

std::optional<FilmFacts> openFilm(MediaPlayer &player, const QString &fileName)
{
    try {
        return player.open(fileName);
    } catch (const FilmError &error) {
        std::fprintf(stderr, "strobilo-batch: cannot open %s: %s\n", qPrintable(fileName), error.what());
        return std::nullopt;
    }
}

}  // namespace strobilo::batch
