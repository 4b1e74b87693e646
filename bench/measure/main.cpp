// How well strobilo-batch track measures: films of a thrown ball on a
// textured background (camera noise, motion blur, H.264) at 30, 60 and 240
// frames/s (the last as slow motion played at 30 with its recording rate
// tagged), and of a pendulum, each with its true positions. Prints per film
// the RMS and largest position error in pixels, the frames without a
// position and the fitted g against the film's; then the time of tracking
// against the time of the overlay of the same frames (processor time,
// best of three).
//
// Goal: RMS error <= 0.2 px, g within 0.5 %, every frame with a position,
// tracking / overlay <= 1.
//
// usage: bench_measure [FOLDER]   (FOLDER keeps the films; default: a temporary folder)

#include "MeasuredRun.h"
#include "core/measure/PolynomialFit.h"
#include "motionfilms/MotionFilm.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>


#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using strobilo::fixtures::MotionFilmRecipe;

namespace {

struct Case {
    const char *name;
    MotionFilmRecipe recipe;
};

struct Accuracy {
    int rows = 0;
    int missing = 0;
    double rms = 0;
    double largest = 0;
    QPointF bias;  // the mean error
    std::optional<double> gravity;
};

// Compares the CSV table with the truth: columns frame, t_s, x_px, y_px,
// x_m, y_m, ...
Accuracy compare(const QString &csv, const strobilo::fixtures::MotionFilmTruth &truth)
{
    QFile file(csv);
    Accuracy a;
    if (!file.open(QIODevice::ReadOnly))
        return a;
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<double> t, y;
    double squares = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() < 6)
            continue;
        ++a.rows;
        if (cells[2].isEmpty()) {
            ++a.missing;
            continue;
        }
        const QPointF expected = truth.centres.at(std::size_t(cells[0].toInt()));
        const QPointF difference = QPointF(cells[2].toDouble(), cells[3].toDouble()) - expected;
        a.bias += difference;
        const double error = std::hypot(difference.x(), difference.y());
        squares += error * error;
        a.largest = std::max(a.largest, error);
        t.push_back(cells[1].toDouble());
        y.push_back(cells[5].toDouble());
    }
    const int found = a.rows - a.missing;
    a.rms = found > 0 ? std::sqrt(squares / found) : 0;
    a.bias /= std::max(1, found);
    if (const auto fit = strobilo::fitPolynomial(t, y, 2))
        a.gravity = -2 * fit->coefficients[2];
    return a;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics would bury the figures
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    using Motion = MotionFilmRecipe::Motion;
    const std::vector<Case> cases = {
        {"throw, 30 frames/s", {.recordedFps = 30, .playedFps = 30}},
        {"throw, 60 frames/s", {.recordedFps = 60, .playedFps = 60}},
        {"throw, 240 frames/s slow motion", {.recordedFps = 240, .playedFps = 30}},
        {"pendulum, 60 frames/s", {.motion = Motion::Pendulum, .recordedFps = 60, .playedFps = 60, .seconds = 2.5}},
    };
    bool allWithin = true;
    std::printf("%-34s %6s %8s %8s %8s %10s %8s\n", "film (640 x 480, noise 3, blur 1/2, crf 18)", "frames",
                "missing", "rms px", "max px", "g m/s^2", "g error");
    double trackSeconds = 0, overlaySeconds = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const QString film = folder + QStringLiteral("/measure_%1.mp4").arg(i);
        const strobilo::fixtures::MotionFilmTruth truth = strobilo::fixtures::writeMotionFilm(film, c.recipe);
        const QString csv = folder + QStringLiteral("/measure_%1.csv").arg(i);
        const QString scale = QStringLiteral("0,0,%1,0,1").arg(truth.pixelsPerMetre, 0, 'f', 6);
        // Processor time: less swayed than the clock by other work on the machine.
        const Measured track = bestOf3(STROBILO_BATCH, {"track", film, "-o", csv, "--scale", scale});
        const Measured overlay = bestOf3(STROBILO_BATCH, {"overlay", film, "-o", folder + QStringLiteral("/measure.bmp")});
        if (track.seconds < 0 || overlay.seconds < 0)
            return 1;
        trackSeconds += track.cpuSeconds;
        overlaySeconds += overlay.cpuSeconds;
        const Accuracy a = compare(csv, truth);
        const bool isThrow = c.recipe.motion == Motion::Throw;
        const double gError = a.gravity ? std::abs(*a.gravity / c.recipe.gravity - 1) : 1;
        allWithin = allWithin && a.missing == 0 && a.rms <= 0.2 && (!isThrow || gError <= 0.005);
        std::printf("%-34s %6d %8d %8.3f %8.3f ", c.name, a.rows, a.missing, a.rms, a.largest);
        if (isThrow)
            std::printf("%10.4f %7.3f%%\n", a.gravity.value_or(0), 100 * gError);
        else
            std::printf("%10s %8s\n", "-", "-");
        std::printf("  mean error (%.3f, %.3f) px; processor time: track %.3f s, overlay %.3f s, track / overlay = %.2f\n", a.bias.x(), a.bias.y(), track.cpuSeconds, overlay.cpuSeconds,
                    track.cpuSeconds / overlay.cpuSeconds);
    }
    std::printf("all films: track / overlay = %.2f (goal <= 1)\n", trackSeconds / overlaySeconds);
    std::printf("accuracy goal (rms <= 0.2 px, g within 0.5 %%, no frame missing): %s\n",
                allWithin ? "met" : "NOT met");
    return 0;
}
