/*
 * Prints a film's facts as "name: value" lines on standard output and, with --frames, a table of
 * frame times after them.
 */
#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

int runInfo(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("info"), QString::fromLatin1(InfoSummary));
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to measure."));
    line.addSwitch(QStringLiteral("frames"),
                 QStringLiteral("Then one line per frame: its number and its time in seconds from the first "
                                "picture, with six decimals, separated by a tab. variable_rate says 'yes' where the "
                                "pictures do not come at one steady rate (an interval more than 1 % off it, the "
                                "last one aside); fps is then their average."));
    return runCommand(line, arguments, [&] {
        MediaPlayer player;
        const FilmFacts film = openFilm(player, line.positional(0));
        // The rates go through QString::number, which always writes a decimal point. Format 'g'
        // with 10 digits drops trailing zeros: 25 prints as "25", and 30000/1001 as "29.97002997".
        std::printf("frames: %d\nlength_ms: %d\nfps: %s\nvariable_rate: %s\nwidth: %d\nheight: %d\ncapture_fps: %s\n",
                    film.frames, film.lengthMs, qPrintable(QString::number(film.framesPerSecond, 'g', 10)),
                    film.variableRate ? "yes" : "no", film.width, film.height,
                    qPrintable(QString::number(filmCaptureFps(film), 'g', 10)));
        // The numbers run from 0 to frames - 1, so the length itself, which the frame command
        // accepts, gets no line.
        if (line.isSet(QStringLiteral("frames")))
            for (int frame = 0; frame < film.frames; ++frame)
                std::printf("%d\t%.6f\n", frame, player.frameTime(frame));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
