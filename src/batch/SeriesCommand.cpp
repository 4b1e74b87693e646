/*
 * Writes whole frames, picked at a fixed spacing from a film, as numbered bitmap or PNG files. The
 * command line fills a SeriesRequest in two stages: options that need no film come first, then the
 * scene and picture size, which depend on the opened film. Between the two, the first output name
 * is checked and existing files of the series are looked up, so a refusal comes before the film is
 * opened. SeriesExport then works through the completed request, and its count of written files
 * decides which older files are reported as left over.
 */
#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "core/image/OutputFile.h"
#include "core/strip/PlayerCapture.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/SeriesNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace strobilo::batch {

namespace {

// An empty folder in the request stands for the current one; messages need something visible to
// print, hence the dot.
QString folderName(const SeriesRequest &request)
{
    return request.folder.isEmpty() ? QStringLiteral(".") : request.folder;
}

// "a file (FILM-004.bmp)", or "27 files (FILM-004.bmp to FILM-030.bmp)".
QString describeFiles(const SeriesRequest &request, const QList<int> &numbers)
{
    // The list must not be empty, since its first and last entries are read without a check. The
    // range is taken from those two positions, so the numbers have to be in ascending order; gaps
    // between them show only in the count.
    const QString first = seriesFileName(request.base, numbers.first(), request.format);
    if (numbers.size() == 1)
        return QStringLiteral("a file (%1)").arg(first);
    return QStringLiteral("%1 files (%2 to %3)")
        .arg(numbers.size())
        .arg(first, seriesFileName(request.base, numbers.last(), request.format));
}

// Files of an earlier, longer series beyond the new one are not removed:
// they are named, so nobody takes them for part of it.
void sayWhatRemains(const SeriesRequest &request, const QList<int> &existed, int written)
{
    // With 1 to 30 on disk and 12 written, 13 to 30 are kept and reported as 18 files. copy_if
    // preserves the order, which describeFiles relies on.
    QList<int> remaining;
    std::copy_if(existed.begin(), existed.end(), std::back_inserter(remaining), [&](int n) { return n > written; });
    if (!remaining.isEmpty())
        std::fprintf(stderr, "strobilo-batch series: warning: %s of an earlier series remain%s in %s\n",
                     qPrintable(describeFiles(request, remaining)), remaining.size() == 1 ? "s" : "",
                     qPrintable(folderName(request)));
}

}  // namespace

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
    line.addSwitch(QStringLiteral("overwrite"),
                   QStringLiteral("Replace the files of the series' names. Without it, a folder that already holds "
                                  "any (FILM-001.bmp, FILM-002.bmp, ...) is refused with status 1 and left alone. "
                                  "Only the files the new series writes are replaced; higher numbers of an earlier, "
                                  "longer series remain and are named."));
    // The lambda reports refusals by throwing BadArgument, OutputRefused or BadFilm, and returns a
    // status only once the series is complete.
    return runCommand(line, arguments, [&] {
        SeriesRequest request;
        if (const auto text = line.value(QStringLiteral("time-lapse")))
            request.timeLapse = parseTimeLapse(*text);
        if (const auto text = line.value(QStringLiteral("pixel-format")))
            request.pixelFormat = parseInteger(QStringLiteral("--pixel-format"), *text, 0, 1);
        // Kept apart from the request because the rate has no influence on which frames are
        // written; it just turns the frame spacing into seconds for the closing message.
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
        // Looked up before writing, since afterwards old and new files could not be told apart.
        // The list serves twice: for the refusal here and for sayWhatRemains at the end.
        const QList<int> existing = existingSeriesNumbers(request.folder, request.base, request.format);
        if (!existing.isEmpty() && !line.isSet(QStringLiteral("overwrite")))
            throw OutputRefused(QStringLiteral("%1 already holds %2 named like this series; give --overwrite "
                                               "to replace them, or choose another --dir")
                                    .arg(folderName(request), describeFiles(request, existing)));
        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const int lengthFrames = facts.frames;
        const QRect picture(QPoint(0, 0), facts.size());
        if (lengthFrames <= 0 || picture.isEmpty())
            throw BadFilm(QStringLiteral("%1 has no video frames").arg(film));
        // Without --scene the range spans the whole film. A given scene is parsed this late
        // because it is checked against the frame count.
        FrameRange range{0, lengthFrames};
        if (const auto scene = line.value(QStringLiteral("scene")))
            range = parseScene(*scene, lengthFrames);

        request.scene = captureScene(range.start, range.end, lengthFrames);
        request.pictureRect = IntRect{0, 0, picture.width(), picture.height()};

        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        int written = 0;
        // A failure partway may already have replaced some old files, so the warning starts from
        // the number the error carries. The rethrow passes the same error on out of the lambda.
        try {
            written = SeriesExport(stepper, pictures).run(request);
        } catch (const SeriesFileError &error) {
            sayWhatRemains(request, existing, error.filesWritten());
            throw;
        }
        // A rate given by option wins over the film's. The spacing in seconds is frames divided by
        // this rate: 10 frames at 240 per second print as 0.0416667.
        const double rate = captureFps ? *captureFps : filmCaptureFps(facts);
        std::printf("%d files %s to %s in %s, %s s apart\n", written,
                    qPrintable(seriesFileName(request.base, 1, request.format)),
                    qPrintable(seriesFileName(request.base, written, request.format)),
                    qPrintable(folderName(request)),
                    qPrintable(QString::number(request.timeLapse / rate, 'g', 6)));
        sayWhatRemains(request, existing, written);
        return ExitOk;
    });
}

}  // namespace strobilo::batch
