// strobilo-batch on a phone-like film, a 1920 x 1080 H.264 film with
// B-frames (750 frames), against references measured in the same run:
// - overlay of every 5th frame, whole picture, against the strip of the
//   same frames (its default band: 150 whole frames exceed a strip's size);
// - strip of every frame, a 30-pixel band, against ffmpeg decoding the film
//   with its default threads;
// - series of every 10th frame as PNG against ffmpeg writing the same
//   frames as PNG files;
// then the overlay's peak memory at 100 and 300 captured frames and at
// 3840 x 2160.
//
// Each pair is run interleaved (A B A B ...), so that other work on the
// machine weighs on both alike; a ratio is the median of the pairs' ratios,
// given with their least and most.
//
// usage: bench_phone_film [FOLDER] [ROUNDS] [PARTS]
//   FOLDER keeps the films (default: a temporary folder); 5 rounds by
//   default; PARTS picks some of overlay,strip,series,memory (default all).

#include "MeasuredRun.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>


#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Ratio {
    double median = 0, least = 0, most = 0;
    double subjectSeconds = 0, referenceSeconds = 0;  // medians
    double subjectPeakMiB = 0;
    bool ok = false;
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The subject against the reference, run in turns; before each reference a
// folder of outputs is emptied by prepare when given.
Ratio interleaved(int rounds, const QString &subject, const QStringList &subjectArguments, const QString &reference,
                  const QStringList &referenceArguments, const std::function<void()> &prepare = {})
{
    std::vector<double> ratios, subjects, references;
    Ratio r;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        const Measured a = measuredRun(subject, subjectArguments);
        if (prepare)
            prepare();
        const Measured b = measuredRun(reference, referenceArguments);
        if (a.seconds < 0 || b.seconds < 0)
            return r;
        ratios.push_back(a.seconds / b.seconds);
        subjects.push_back(a.seconds);
        references.push_back(b.seconds);
        r.subjectPeakMiB = std::max(r.subjectPeakMiB, a.peakMiB);
    }
    r.median = medianOf(ratios);
    r.least = *std::min_element(ratios.begin(), ratios.end());
    r.most = *std::max_element(ratios.begin(), ratios.end());
    r.subjectSeconds = medianOf(subjects);
    r.referenceSeconds = medianOf(references);
    r.ok = true;
    return r;
}

void print(const char *what, const Ratio &r, double goal)
{
    std::printf("%-44s %6.2f s / %6.2f s = %.2f (%.2f to %.2f)  goal <= %.1f  %s\n", what, r.subjectSeconds,
                r.referenceSeconds, r.median, r.least, r.most, goal, r.median <= goal ? "met" : "MISSED");
}

bool makeFilm(const QString &path, const QString &size, int seconds)
{
    if (QFileInfo::exists(path))
        return true;
    std::printf("making the film %s (%s, %d s)\n", qPrintable(path), qPrintable(size), seconds);
    return measuredRun("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=" + size + ":rate=25", "-t", QString::number(seconds), "-c:v",
                                  "libx264", "-preset", "veryfast", "-bf", "3", "-pix_fmt", "yuv420p", path})
               .seconds >= 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QStringList parts = QString::fromLocal8Bit(argc > 3 ? argv[3] : "overlay,strip,series,memory").split(',');
    const auto runs = [&](const char *part) { return parts.contains(QLatin1String(part)); };
    const QString batch = QStringLiteral(STROBILO_BATCH);
    const QString film = folder + "/phone_1920x1080.mp4";
    const QString film4k = folder + "/phone_3840x2160.mp4";
    if (!makeFilm(film, "1920x1080", 30) || (runs("memory") && !makeFilm(film4k, "3840x2160", 10)))
        return 1;
    const QString out = folder + "/out.bmp";

    std::printf("1920 x 1080 H.264 with B-frames, 750 frames; median of %d interleaved pairs (least to most)\n",
                rounds);
    if (runs("overlay")) {
        const Ratio overlay = interleaved(rounds, batch, {"overlay", film, "-o", out, "--time-lapse", "5"}, batch,
                                          {"strip", film, "-o", out, "--time-lapse", "5"});
        if (!overlay.ok)
            return 1;
        print("overlay every 5th / strip of the same:", overlay, 1.3);
    }
    if (runs("strip")) {
        const Ratio strip = interleaved(rounds, batch, {"strip", film, "-o", out, "--excerpt", "0,525,1920,555"},
                                        "ffmpeg", {"-loglevel", "error", "-i", film, "-f", "null", "-"});
        if (!strip.ok)
            return 1;
        print("strip every frame (30-px band) / ffmpeg decode:", strip, 1.0);
    }
    // The series is written beside the film; ffmpeg's files go to a folder of their own.
    const QString series = folder + "/series";
    const auto emptySeries = [&] {
        QDir(series).removeRecursively();
        QDir().mkpath(series);
        for (const QString &name : QDir(folder).entryList({"phone_1920x1080-*.png"}, QDir::Files))
            QFile::remove(folder + "/" + name);
    };
    if (runs("series")) {
        const Ratio png = interleaved(
            rounds, batch,
            {"series", film, "--dir", folder, "--time-lapse", "10", "--format", "png", "--pixel-format", "1"},
            "ffmpeg",
            {"-loglevel", "error", "-y", "-i", film, "-vf", "select=not(mod(n\\,10))", "-fps_mode", "vfr",
             series + "/out%03d.png"},
            emptySeries);
        if (!png.ok)
            return 1;
        print("series every 10th PNG / ffmpeg PNG:", png, 1.0);
    }
    if (!runs("memory"))
        return 0;

    const Measured at100 = measuredRun(batch, {"overlay", film, "-o", out, "--scene", "0:297", "--time-lapse", "3"});
    const Measured at300 = measuredRun(batch, {"overlay", film, "-o", out, "--scene", "0:299"});
    const Measured at4k = measuredRun(batch, {"overlay", film4k, "-o", out});
    if (at100.seconds < 0 || at300.seconds < 0 || at4k.seconds < 0)
        return 1;
    std::printf("overlay peak memory, 1920 x 1080: %.0f MiB at 100 captured frames, %.0f MiB at 300 (goal <= 200)\n",
                at100.peakMiB, at300.peakMiB);
    std::printf("overlay of 3840 x 2160, 250 frames: %.2f s, peak %.0f MiB\n", at4k.seconds, at4k.peakMiB);
    return 0;
}
