#include "batch/Subcommands.h"

#include "batch/FilmOpening.h"

#include <cstdio>

namespace strobilo::batch {

int runInfo(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("info"), QString::fromLatin1(InfoSummary));
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to measure."));
    return runCommand(line, arguments, [&] {
        TMediaPlayer player;
        openFilm(player, line.positional(0));
        player.setTimeFormat(TimeFormat::Milliseconds);
        const int lengthMs = player.Length();
        player.setTimeFormat(TimeFormat::Frames);
        const QRect picture = player.DisplayRect();
        std::printf("frames: %d\nlength_ms: %d\nfps: %s\nwidth: %d\nheight: %d\ncapture_fps: %s\n", player.Length(),
                    lengthMs, qPrintable(QString::number(player.framesPerSecond(), 'g', 10)), picture.width(),
                    picture.height(), qPrintable(QString::number(filmCaptureFps(player), 'g', 10)));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
