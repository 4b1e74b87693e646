#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/BmpFile.h"
#include "core/ImageLimits.h"
#include "core/SeriesExport.h"
#include "core/SeriesNames.h"
#include "core/PlayerCapture.h"
#include "player/MediaPlayer.h"

#include <QFileInfo>

#include <cstdio>

namespace strobilo::batch {

namespace {

const QStringList SeriesOptions = {"--scene", "--time-lapse", "--pixel-format", "--dir"};

void printSeriesUsage()
{
    std::fputs("usage: strobilo-batch series FILM [--scene START:END] [--time-lapse N] [--pixel-format 0|1]\n"
               "         [--dir DIR]\n",
               stderr);
}

}  // namespace

int runSeries(const QStringList &arguments)
{
    return runCaptureCommand("series", printSeriesUsage, [&] {
        const OptionList options(arguments, 1, SeriesOptions);
        SeriesRequest request;
        if (const auto text = options.value(QStringLiteral("--time-lapse")))
            request.timeLapse = parseInteger(QStringLiteral("--time-lapse"), *text, TimeLapseRange.min, TimeLapseRange.max);
        if (const auto text = options.value(QStringLiteral("--pixel-format")))
            request.pixelFormat = parseInteger(QStringLiteral("--pixel-format"), *text, 0, 1);
        if (const auto dir = options.value(QStringLiteral("--dir"))) {
            if (!QFileInfo(*dir).isDir())
                throw BadArgument(QStringLiteral("--dir %1 is not a folder").arg(*dir));
            request.folder = *dir;
        }

        const QString film = options.positional(0);
        MediaPlayer player;
        const std::optional<FilmFacts> facts = openFilm(player, film);
        if (!facts)
            return ExitBadInput;
        const int lengthFrames = facts->frames;
        const QRect picture(QPoint(0, 0), facts->size());
        if (lengthFrames <= 0 || picture.isEmpty())
            throw BadArgument(QStringLiteral("%1 has no video frames").arg(film));
        FrameRange range{0, lengthFrames};
        if (const auto scene = options.value(QStringLiteral("--scene")))
            range = parseScene(*scene, lengthFrames);

        request.scene = captureScene(range.start, range.end, lengthFrames);
        request.pictureRect = IntRect{0, 0, picture.width(), picture.height()};
        request.base = seriesBase(film);

        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        const int written = SeriesExport(stepper, pictures).run(request);
        std::printf("%d files %s to %s in %s\n", written, qPrintable(seriesFileName(request.base, 1)),
                    qPrintable(seriesFileName(request.base, written)),
                    qPrintable(request.folder.isEmpty() ? QStringLiteral(".") : request.folder));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
