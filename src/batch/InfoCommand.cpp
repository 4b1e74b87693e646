#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

int runInfo(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        std::fputs("usage: strobilo-batch info FILM\n", stderr);
        return ExitBadInput;
    }
    MediaPlayer player;
    const std::optional<FilmFacts> film = openFilm(player, arguments[0]);
    if (!film)
        return ExitBadInput;
    std::printf("frames: %d\nlength_ms: %d\nfps: %s\nwidth: %d\nheight: %d\n", film->frames, film->lengthMs,
                qPrintable(QString::number(film->framesPerSecond, 'g', 10)), film->width, film->height);
    return ExitOk;
}

}  // namespace strobilo::batch
