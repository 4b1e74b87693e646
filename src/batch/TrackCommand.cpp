/*
 * Follows a moving object through a film and writes its positions as a CSV table, printing fits as
 * well when a scale is given. OverlayCapture searches the frames and reports to PositionTracker
 * through a listener; the tracker's frames become motion rows, and these feed the table, the
 * printed count and the fits. Stepper, picture source and the tracker's clock share one player,
 * which is therefore created before them.
 */
#include "batch/Subcommands.h"

#include "batch/CaptureOptions.h"
#include "batch/FilmOpening.h"
#include "batch/ObjectScene.h"
#include "core/image/OutputFile.h"
#include "core/overlay/OverlayCapture.h"
#include "core/strip/PlayerCapture.h"
#include "core/measure/MotionTable.h"
#include "core/measure/PositionTracker.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <cstdio>

namespace strobilo::batch {

namespace {

void addTrackOptions(CommandLine &line)
{
    line.addPositional(QStringLiteral("FILM"), QStringLiteral("The film to read."));
    line.addOption(QStringLiteral("o"), QStringLiteral("FILE"),
                   QStringLiteral("The CSV table to write (required): UTF-8, one header line, one row per captured "
                                  "frame."));
    addFrameChoiceOptions(line, false);
    addObjectOptions(line);
    addScaleOption(line, QStringLiteral("gives the columns in metres, the speeds and the fits."));
    line.addOption(QStringLiteral("origin"), QStringLiteral("X,Y"),
                   QStringLiteral("Where 0 m lies, in pixels of the picture; x counts to the right, y upwards. "
                                  "Default: the excerpt's lower-left corner."));
    line.addOption(QStringLiteral("decimal-comma"), QString(),
                   QStringLiteral("Write ';' between cells and a decimal comma, as German spreadsheets read it. "
                                  "Default: ',' and a decimal point."));
}

}  // namespace

int runTrack(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("track"), QString::fromLatin1(TrackSummary));
    addTrackOptions(line);
    return runCommand(line, arguments, [&] {
        const auto output = line.value(QStringLiteral("o"));
        if (!output)
            throw BadArgument(QStringLiteral("-o FILE is required"));
        // Stays empty without --scale. The calibration is then left out too, and with it the metre
        // columns and the fit report.
        std::optional<Scale> scale;
        if (const auto text = line.value(QStringLiteral("scale")))
            scale = parseScale(*text);
        std::optional<QPointF> origin;
        if (const auto text = line.value(QStringLiteral("origin"))) {
            // The requested count of 2 is what the two index reads below rely on.
            const QList<double> n = parseDecimals(QStringLiteral("origin"), *text, 2);
            origin = QPointF(n[0], n[1]);
            if (!scale)
                throw BadArgument(QStringLiteral("--origin needs --scale: without a scale there are no metres"));
        }
        // The style is handed to the table alone; the fit report on standard output does not take
        // it.
        const TableStyle style = line.value(QStringLiteral("decimal-comma")) ? TableStyle::decimalComma() : TableStyle{};
        const QString film = line.positional(0);
        ensureOutputCanBeCreated(*output, film);

        MediaPlayer player;
        const FilmFacts facts = openFilm(player, film);
        const ObjectScene read = readObjectScene(line, facts, film);
        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        // No label functions are supplied, as this command calls findObjects and saves no picture.
        OverlayCapture capture(stepper, pictures, LabelDrawing{});
        // The clock's lambda holds the player by reference, so it must not be used after the
        // player is gone. The tracker gets the same source rectangle as the search, which keeps
        // both on one excerpt.
        PositionTracker tracker(read.settings.sourceRect,
                                sceneClock([&player](int frame) { return player.frameTime(frame); }, read.scene.first,
                                           facts.framesPerSecond, read.recordedRate));
        // Fills the tracker by way of its listener, so tracker.frames() has to be read after this
        // call.
        capture.findObjects(read.settings, read.scene, {}, tracker.listener());

        std::optional<Calibration> calibration;
        // The default origin depends on the excerpt, which is not known until the scene has been
        // read from the opened film.
        if (scale)
            calibration.emplace(*scale, origin.value_or(excerptLowerLeft(read.settings.sourceRect)));
        const std::vector<MotionRow> rows = measureMotion(tracker.frames(), {}, calibration);
        // The whole table is encoded in memory first, so a single write and one comparison of
        // lengths decide success: a short write makes the lambda return false.
        const QByteArray table = MotionTable(rows, calibration.has_value()).text(style).toUtf8();
        saveFileSafely(*output, film, [&](QIODevice &file) { return file.write(table) == table.size(); });

        // Rows without a position still count as frames, so the two printed numbers can differ, as
        // in 40 frames, 37 with a position.
        int found = 0;
        for (const MotionRow &row : rows)
            found += row.picture ? 1 : 0;
        std::printf("%s: %d frames, %d with a position, threshold %d\n", qPrintable(*output), int(rows.size()), found,
                    capture.threshold());
        if (calibration)
            for (const QString &fitLine : fitReport(fitMotion(rows)))
                std::printf("%s\n", qPrintable(fitLine));
        return ExitOk;
    });
}

}  // namespace strobilo::batch
