#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/image/OutputFile.h"
#include "core/strip/PlayerCapture.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/SeriesNames.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace strobilo::batch {

int runSeries(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("series"), QString::fromLatin1(SeriesSummary));
    line.addPositional(QStringLiteral("FILM"),
                       QStringLiteral("The film to read; the files are named after it: FILM-001.bmp, FILM-002.bmp, "
                                      "..."));
    addFrameChoiceOptions(line);
    line.addOption(QStringLiteral("dir"), QStringLiteral("FOLDER"),
                   QStringLiteral("The folder to write into; it must exist. Default: the current folder."));
    line.addOption(QStringLiteral("format"), QStringLiteral("bmp|png"),
                   QStringLiteral("The kind of file: bmp = Windows bitmaps, png = PNG files. Default bmp."));
    return runCommand(line, arguments, [&] {
        SeriesRequest request;
        if (const auto text = line.value(QStringLiteral("time-lapse")))
            request.timeLapse = parseTimeLapse(*text);
        if (const auto text = line.value(QStringLiteral("pixel-format")))
            request.pixelFormat = parseInteger(QStringLiteral("--pixel-format"), *text, 0, 1);
        std::optional<double> captureFps;
        if (const auto text = line.value(QStringLiteral("capture-fps")))
            captureFps = parseCaptureFps(*text);
        if (const auto format = line.value(QStringLiteral("format")))
            request.format = parseImageFileFormat(*format);
        if (const auto dir = line.value(QStringLiteral("dir"))) {
            if (!QFileInfo(*dir).isDir())
                throw BadArgument(QStringLiteral("--dir %1 is not a folder").arg(*dir));
            request.folder = *dir;
        }

        const QString film = line.positional(0);
        request.base = seriesBase(film);
        request.film = film;
        // As early as a strip's output: before the film is opened.
        ensureOutputCanBeCreated(QDir(request.folder).filePath(seriesFileName(request.base, 1, request.format)), film);
        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const int lengthFrames = facts.frames;
        const QRect picture(QPoint(0, 0), facts.size());
        if (lengthFrames <= 0 || picture.isEmpty())
            throw BadFilm(QStringLiteral("%1 has no video frames").arg(film));
        FrameRange range{0, lengthFrames};
        if (const auto scene = line.value(QStringLiteral("scene")))
            range = parseScene(*scene, lengthFrames);

        request.scene = captureScene(range.start, range.end, lengthFrames);
        request.pictureRect = IntRect{0, 0, picture.width(), picture.height()};

        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        const int written = SeriesExport(stepper, pictures).run(request);
        const double rate = captureFps ? *captureFps : filmCaptureFps(facts);
        std::printf("%d files %s to %s in %s, %s s apart\n", written,
                    qPrintable(seriesFileName(request.base, 1, request.format)),
                    qPrintable(seriesFileName(request.base, written, request.format)),
                    qPrintable(request.folder.isEmpty() ? QStringLiteral(".") : request.folder),
                    qPrintable(QString::number(request.timeLapse / rate, 'g', 6)));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
