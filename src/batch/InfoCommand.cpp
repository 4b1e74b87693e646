#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

int runInfo(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("info"), QString::fromLatin1(InfoSummary));
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to measure."));
    return runCommand(line, arguments, [&] {
        MediaPlayer player;
        const FilmFacts film = openFilm(player, line.positional(0));
        std::printf("frames: %d\nlength_ms: %d\nfps: %s\nwidth: %d\nheight: %d\ncapture_fps: %s\n", film.frames,
                    film.lengthMs, qPrintable(QString::number(film.framesPerSecond, 'g', 10)), film.width, film.height,
                    qPrintable(QString::number(filmCaptureFps(film), 'g', 10)));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
