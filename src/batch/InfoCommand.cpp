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
    TMediaPlayer player;
    if (!openFilm(player, arguments[0]))
        return ExitBadInput;
    player.setTimeFormat(TimeFormat::Milliseconds);
    const int lengthMs = player.Length();
    player.setTimeFormat(TimeFormat::Frames);
    const QRect picture = player.DisplayRect();
    std::printf("frames: %d\nlength_ms: %d\nfps: %s\nwidth: %d\nheight: %d\n", player.Length(), lengthMs,
                qPrintable(QString::number(player.framesPerSecond(), 'g', 10)), picture.width(), picture.height());
    return ExitOk;
}

}  // namespace strobilo::batch
