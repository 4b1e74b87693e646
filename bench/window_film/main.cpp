// The main window on a 1920 x 1080 H.264 film with B-frames (300 frames):
// - the strip of a 480 x 270 corner excerpt run in the window (headless)
//   against strobilo-batch strip of the same film, excerpt and settings;
// - the time from choosing the film to its first frame in the video panel
//   against the ffmpeg program decoding the first frame only, for that film
//   and for an MP4 of about 1 GB made by joining copies of it.
// Each figure is the best and the median of a few runs.
//
// usage: bench_window_film [FOLDER]   (FOLDER keeps the films; default: a temporary folder)

#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"
#include "core/strip/LabelText.h"
#include "core/strip/LayoutSettings.h"
#include "player/MediaPlayer.h"
#include "ui/common/MessageBoxes.h"
#include "ui/layout/LayoutDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/VideoPanel.h"
#include "ui/result/ResultWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace strobilo;

namespace {

constexpr int FilmWidth = 1920;
constexpr int FilmHeight = 1080;
constexpr int FilmFrames = 300;
constexpr IntRect CornerExcerpt{0, 0, 480, 270};
constexpr qint64 LargeFilmBytes = 1024LL * 1024 * 1024;
constexpr int StripRuns = 3;
constexpr int OpeningRuns = 5;

struct Timing {
    double best = 0;
    double median = 0;
};

// Best and median of runs of measure; nothing when one run fails (answers < 0).
std::optional<Timing> timed(int runs, const std::function<double()> &measure)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const double s = measure();
        if (s < 0)
            return std::nullopt;
        seconds.push_back(s);
    }
    std::sort(seconds.begin(), seconds.end());
    return Timing{seconds.front(), seconds[seconds.size() / 2]};
}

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
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// The program's objects, made as the application makes them.
struct Program {
    MediaPlayer player;
    Document document{player};
    LayoutDialog dialog;
    ResultWindow result;
    MotionMeasurement measurement{document};
    MainWindow window{document, measurement, dialog, result};

    Program() { window.show(); }
    const VideoPanel &videoPanel() const { return *window.findChild<VideoPanel *>(QStringLiteral("Panel4")); }
};

// From MainWindow::openFilm called until it has returned and the video panel
// shows a frame; -1 when no frame arrives.
double firstFrameSeconds(const QString &film)
{
    Program program;
    QElapsedTimer clock;
    clock.start();
    program.window.openFilm(film);
    while (program.videoPanel().frame().isNull()) {
        if (clock.elapsed() > 60'000) {
            std::fprintf(stderr, "no frame shown for %s\n", qPrintable(film));
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return clock.nsecsElapsed() / 1e9;
}

double windowStripSeconds(const QString &film)
{
    Program program;
    program.window.openFilm(film);
    program.window.stop();
    program.document.setExcerpt(CornerExcerpt);
    LayoutSettings settings = program.document.layoutSettings();
    const LabelBand band = measureLabelBand();
    settings.labelWidth = band.width;
    settings.labelHeight = band.height;
    program.document.setLayoutSettings(settings);
    // The save question comes only with a finished strip.
    bool asked = false;
    const ScopedBoxAnswerer noSaving([&](const ShownBox &) {
        asked = true;
        return QStringLiteral("&Nein");
    });
    QElapsedTimer clock;
    clock.start();
    program.window.findChild<QAction *>(QStringLiteral("Dateischreiben1"))->trigger();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!asked) {
        std::fprintf(stderr, "the window made no strip\n");
        return -1;
    }
    return seconds;
}

// Copies of film joined without re-encoding until about LargeFilmBytes.
bool makeLargeFilm(const QString &film, const QString &largeFilm, const QString &folder)
{
    const qint64 copies = LargeFilmBytes / QFileInfo(film).size() + 1;
    QFile list(folder + QStringLiteral("/copies.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (qint64 i = 0; i < copies; ++i)
        list.write(QStringLiteral("file '%1'\n").arg(film).toLocal8Bit());
    list.close();
    return timedRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "concat", "-safe", "0", "-i", list.fileName(), "-c",
                               "copy", largeFilm})
           >= 0;
}

void printOpening(const char *what, const Timing &window, const Timing &ffmpeg)
{
    std::printf("%s\n", what);
    std::printf("  window, openFilm to first frame: best %7.3f s, median %7.3f s\n", window.best, window.median);
    std::printf("  ffmpeg, first frame only:        best %7.3f s, median %7.3f s\n", ffmpeg.best, ffmpeg.median);
    std::printf("  window / ffmpeg:                 best %7.2f,   median %7.2f\n", window.best / ffmpeg.best,
                window.median / ffmpeg.median);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString film = folder + QStringLiteral("/bench_1080p_h264.mp4");
    const QString batch = QStringLiteral(STROBILO_BATCH);

    std::printf("making the film %s (%d x %d, %d frames, H.264 with B-frames)\n", qPrintable(film), FilmWidth,
                FilmHeight, FilmFrames);
    if (timedRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(FilmWidth).arg(FilmHeight), "-frames:v",
                            QString::number(FilmFrames), "-c:v", "libx264", "-preset", "veryfast", "-bf", "3",
                            "-pix_fmt", "yuv420p", film})
        < 0)
        return 1;

    const QString excerpt = QStringLiteral("%1,%2,%3,%4")
                                .arg(CornerExcerpt.left)
                                .arg(CornerExcerpt.top)
                                .arg(CornerExcerpt.right)
                                .arg(CornerExcerpt.bottom);
    const QString stripFile = folder + QStringLiteral("/strip.bmp");
    const auto strip = timed(StripRuns, [&] {
        return timedRun(batch, {"strip", film, "--excerpt", excerpt, "-o", stripFile});
    });
    const auto windowStrip = timed(StripRuns, [&] { return windowStripSeconds(film); });
    if (!strip || !windowStrip)
        return 1;
    std::printf("strip of the %s excerpt over all %d frames\n", qPrintable(excerpt), FilmFrames);
    std::printf("  strobilo-batch strip:   best %7.3f s, median %7.3f s\n", strip->best, strip->median);
    std::printf("  window run (headless):  best %7.3f s, median %7.3f s\n", windowStrip->best, windowStrip->median);
    std::printf("  window / batch:         best %7.2f,   median %7.2f   (target <= 2)\n",
                windowStrip->best / strip->best, windowStrip->median / strip->median);

    const auto firstFrameOf = [&](const QString &name) {
        return timed(OpeningRuns, [&] {
            return timedRun("ffmpeg", {"-loglevel", "error", "-i", name, "-frames:v", "1", "-f", "null", "-"});
        });
    };
    const auto opening = timed(OpeningRuns, [&] { return firstFrameSeconds(film); });
    const auto ffmpegFirst = firstFrameOf(film);
    if (!opening || !ffmpegFirst)
        return 1;
    printOpening("first frame of the 1080p film", *opening, *ffmpegFirst);

    const QString largeFilm = folder + QStringLiteral("/bench_1080p_1GB.mp4");
    if (!makeLargeFilm(film, largeFilm, folder))
        return 1;
    const auto largeOpening = timed(OpeningRuns, [&] { return firstFrameSeconds(largeFilm); });
    const auto largeFfmpegFirst = firstFrameOf(largeFilm);
    const qint64 largeBytes = QFileInfo(largeFilm).size();
    QFile::remove(largeFilm);
    if (!largeOpening || !largeFfmpegFirst)
        return 1;
    printOpening(qPrintable(QStringLiteral("first frame of the same film joined to %1 MiB").arg(largeBytes >> 20)),
                 *largeOpening, *largeFfmpegFirst);
    return 0;
}
