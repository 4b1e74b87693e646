// The strip over every frame of a 768 x 576, 800-frame film with the
// full-width 24-pixel band, against the ffmpeg program on the same film:
// decoding alone, and a crop-and-tile pipeline making the same layout;
// then the main window's run (headless) against strobilo-batch strip, and
// the batch's peak memory against the size of the strip image, which it
// writes as the rows are finished instead of holding it. Then a strip of
// every 5th frame of a 1920 x 1080 H.264 film with B-frames against ffmpeg
// decoding the whole film with its automatic thread count.
//
// usage: bench_strip_run [FOLDER]   (FOLDER keeps the film; default: a temporary folder)

#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"
#include "core/strip/LabelText.h"
#include "core/strip/LayoutSettings.h"
#include "player/MediaPlayer.h"
#include "ui/result/ResultWindow.h"
#include "ui/common/MessageBoxes.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace strobilo;

namespace {

constexpr int FilmWidth = 768;
constexpr int FilmHeight = 576;
constexpr int FilmFrames = 800;
constexpr int Band = 24;
constexpr int Gap = 3;

// Runs a program to its end; answers the seconds it took, or -1 on failure.
double timedRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// Best of three, so one disturbed run does not decide.
double bestOf3(const QString &program, const QStringList &arguments)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const double seconds = timedRun(program, arguments);
        if (seconds < 0)
            return -1;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

double windowRunSeconds(const QString &film)
{
    MediaPlayer player;
    Document document(player);
    LayoutDialog dialog;
    ResultWindow result;
    MotionMeasurement measurement(document);
    MainWindow window(document, measurement, dialog, result);
    window.show();
    window.openFilm(film);
    window.stop();
    LayoutSettings settings = document.layoutSettings();
    const LabelBand band = measureLabelBand();
    settings.labelWidth = band.width;
    settings.labelHeight = band.height;
    document.setLayoutSettings(settings);
    const ScopedBoxAnswerer noSaving([](const ShownBox &) { return QStringLiteral("&Nein"); });
    QElapsedTimer clock;
    clock.start();
    window.findChild<QAction *>(QStringLiteral("Dateischreiben1"))->trigger();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString film = folder + QStringLiteral("/bench_768x576.avi");
    const QString batch = QStringLiteral(STROBILO_BATCH);

    std::printf("making the film %s (%d x %d, %d frames, MPEG-4 Part 2)\n", qPrintable(film), FilmWidth, FilmHeight,
                FilmFrames);
    if (timedRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(FilmWidth).arg(FilmHeight), "-frames:v",
                            QString::number(FilmFrames), "-c:v", "mpeg4", "-q:v", "4", "-g", "50", film})
        < 0)
        return 1;

    const QString stripFile = folder + QStringLiteral("/strip.bmp");
    const double strip = bestOf3(batch, {"strip", film, "-o", stripFile});
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double batchPeakMiB = usage.ru_maxrss / 1024.0;

    const double decode = bestOf3("ffmpeg", {"-loglevel", "error", "-threads", "1", "-i", film, "-f", "null", "-"});
    const QString tile = QStringLiteral("crop=%1:%2:0:%3,tile=1x%4:padding=%5")
                             .arg(FilmWidth)
                             .arg(Band)
                             .arg(FilmHeight / 2 - Band / 2)
                             .arg(FilmFrames)
                             .arg(Gap);
    const double tiled = bestOf3("ffmpeg", {"-loglevel", "error", "-y", "-threads", "1", "-i", film, "-vf", tile,
                                            "-frames:v", "1", folder + QStringLiteral("/tiled.bmp")});
    const double window = windowRunSeconds(film);
    if (strip < 0 || decode < 0 || tiled < 0)
        return 1;

    const LabelBand band = measureLabelBand();
    const double canvasPixels = double(band.width + FilmWidth) * (FilmFrames * (Band + Gap) - Gap);
    // The 8-bit image as a whole, and the canvas it would be drawn on.
    const double imageMiB = canvasPixels * 5 / (1024.0 * 1024.0);

    std::printf("strobilo-batch strip:          %7.3f s\n", strip);
    std::printf("ffmpeg decode only (1 thread): %7.3f s   strip / decode = %.2f (target <= 1.3)\n", decode,
                strip / decode);
    std::printf("ffmpeg crop and tile:          %7.3f s   strip / tile   = %.2f (target < 1)\n", tiled,
                strip / tiled);
    std::printf("window run (headless):         %7.3f s   window / strip = %.2f (target <= 2)\n", window,
                window / strip);
    std::printf("batch peak memory:             %7.1f MiB (the strip image and its canvas: %.1f MiB)\n", batchPeakMiB,
                imageMiB);

    const QString hd = folder + QStringLiteral("/bench_1080p_h264.mp4");
    std::printf("making the film %s (1920 x 1080, 600 frames, H.264 with B-frames)\n", qPrintable(hd));
    if (timedRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25",
                            "-frames:v", "600", "-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "250",
                            "-pix_fmt", "yuv420p", hd})
        < 0)
        return 1;
    const double lapse5 = bestOf3(batch, {"strip", hd, "-o", folder + QStringLiteral("/lapse5.bmp"), "--time-lapse", "5"});
    const double lapse1 = bestOf3(batch, {"strip", hd, "-o", folder + QStringLiteral("/lapse1.bmp")});
    const double hdDecode = bestOf3("ffmpeg", {"-loglevel", "error", "-i", hd, "-f", "null", "-"});
    if (lapse5 < 0 || lapse1 < 0 || hdDecode < 0)
        return 1;
    std::printf("ffmpeg decode only (auto threads): %7.3f s\n", hdDecode);
    std::printf("strip, time lapse 5:           %7.3f s   strip / decode = %.2f (target < 1)\n", lapse5,
                lapse5 / hdDecode);
    std::printf("strip, every frame:            %7.3f s   strip / decode = %.2f\n", lapse1, lapse1 / hdDecode);
    return 0;
}
