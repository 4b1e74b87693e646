// The stroboscopic picture against the strip of the same frames: every 5th
// frame of an 800-frame 768 x 576 film, strobilo-batch overlay against
// strobilo-batch strip (the middle band, and the whole picture); then the
// overlay's peak memory on a 1920 x 1080 film with 100 and with 300
// captured frames, which should not grow with their number.
//
// The films show a still test card with a yellow square moving over it,
// with noise on every frame, compressed with MPEG-4 Part 2; they are kept in
// FOLDER and made again only when missing.
//
// usage: bench_overlay [FOLDER]   (FOLDER keeps the films; default: a temporary folder)

#include "MeasuredRun.h"
#include "fixtures/FilmWriter.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A still card of colour bars and fine stripes, the square moving over it,
// noise on every frame.
bool makeFilm(const QString &path, int width, int height, int frames)
{
    std::printf("making the film %s (%d x %d, %d frames)\n", qPrintable(path), width, height, frames);
    QImage card(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&card);
        const QColor bars[] = {Qt::lightGray, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
        for (int i = 0; i < 7; ++i)
            painter.fillRect(QRect(i * width / 7, 0, width / 7 + 1, height), bars[i].darker(130));
        painter.setPen(QColor(40, 40, 40));
        for (int y = 0; y < height; y += 9)
            painter.drawLine(0, y, width, y);
    }
    try {
        strobilo::fixtures::FilmWriter writer(
            path, {.container = "avi", .encoder = "mpeg4", .size = {width, height}, .gopSize = 50, .quantizer = 4});
        std::uint32_t noise = 1;
        for (int n = 0; n < frames; ++n) {
            QImage picture = card;
            {
                QPainter painter(&picture);
                const double t = n / 25.0;
                const int x = int(150 * t) % (width - 32);
                const int y = int(height / 2 - 16 + height / 3 * std::sin(2 * t));
                painter.fillRect(x, y, 32, 32, QColor(250, 220, 0));
            }
            for (int y = 0; y < height; ++y) {
                auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    const int d = int(noise >> 28) - 8;
                    line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                                   std::clamp(qBlue(line[x]) + d, 0, 255));
                }
            }
            writer.writePicture(picture, n);
        }
        writer.finish();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString batch = QStringLiteral(STROBILO_BATCH);
    const QString small = folder + QStringLiteral("/overlay_768x576.avi");
    const QString large = folder + QStringLiteral("/overlay_1920x1080.avi");
    if ((!QFileInfo::exists(small) && !makeFilm(small, 768, 576, 800))
        || (!QFileInfo::exists(large) && !makeFilm(large, 1920, 1080, 300)))
        return 1;

    const QString out = folder + QStringLiteral("/out.bmp");
    const Measured band = bestOf3(batch, {"strip", small, "-o", out, "--time-lapse", "5"});
    const Measured wholeStrip = bestOf3(batch, {"strip", small, "-o", out, "--time-lapse", "5", "--excerpt", "0,0,768,576"});
    const Measured overlay = bestOf3(batch, {"overlay", small, "-o", out, "--time-lapse", "5"});
    const Measured large100 = measuredRun(batch, {"overlay", large, "-o", out, "--time-lapse", "3"});
    const Measured large300 = measuredRun(batch, {"overlay", large, "-o", out});
    if (band.seconds < 0 || wholeStrip.seconds < 0 || overlay.seconds < 0 || large100.seconds < 0
        || large300.seconds < 0)
        return 1;

    const auto line = [](const char *what, const Measured &m) {
        std::printf("  %-28s %7.3f s (cpu %6.3f s), peak %6.1f MiB\n", what, m.seconds, m.cpuSeconds, m.peakMiB);
    };
    std::printf("768 x 576, 800 frames, every 5th (160 captured):\n");
    line("strip, middle band:", band);
    line("strip, whole picture:", wholeStrip);
    line("overlay, whole picture:", overlay);
    std::printf("  overlay / strip (band)  = %.2f, cpu %.2f (target <= 1.5)\n", overlay.seconds / band.seconds,
                overlay.cpuSeconds / band.cpuSeconds);
    std::printf("  overlay / strip (whole) = %.2f, cpu %.2f\n", overlay.seconds / wholeStrip.seconds,
                overlay.cpuSeconds / wholeStrip.cpuSeconds);
    std::printf("1920 x 1080, 300 frames, overlay of the whole picture:\n");
    line("100 captured (every 3rd):", large100);
    line("300 captured (every frame):", large300);
    std::printf("  peak 300 / peak 100 = %.2f (target: bounded, about 1)\n", large300.peakMiB / large100.peakMiB);
    return 0;
}
