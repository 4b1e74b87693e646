// Strip image costs against Qt's own routines for the same work, measured
// in one run: excerpt copies against QPainter blits, the 8-bit palette
// matching against QImage's nearest-colour conversion, BMP writing against
// QImage's BMP writer. Layout: 800 strips of a full-width 24-pixel band of
// a 768 x 576 picture, gap 3.

#include "core/image/BmpFile.h"
#include "core/image/HalftonePalette.h"
#include "core/strip/StripComposer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace strobilo;

namespace {

// With these numbers the canvas is 27 * 799 + 24 = 21597 pixels high, since the last strip has no
// gap below it.
constexpr int Strips = 800;
constexpr int FrameWidth = 768;
constexpr int FrameHeight = 576;
constexpr int Band = 24;
constexpr int Gap = 3;

// Film-like content: smooth gradients with grain, so neighbouring pixels
// mostly differ, as in a real frame.
QImage filmFrame(int seed)
{
    QImage frame(FrameWidth, FrameHeight, QImage::Format_RGB32);
    // The xorshift steps below would stay at 0 for ever from a zero state, so the start value must
    // not be 0; seeds 0 and 40 keep it clear of that. The fixed start gives the same picture in
    // each run.
    std::uint32_t noise = 2463534242u + std::uint32_t(seed);
    for (int y = 0; y < FrameHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < FrameWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise & 15) - 8;
            // The red ramp alone reaches 767 / 3 = 255 and grain runs from -8 to 7, so sums can
            // leave 0..255. qRgb keeps only the low 8 bits, and without the bounds 256 would wrap
            // to 0.
            row[x] = qRgb(qBound(0, x / 3 + grain + seed, 255), qBound(0, y / 3 + grain, 255),
                          qBound(0, (x + y) / 6 + grain, 255));
        }
    }
    return frame;
}

// Runs work once on the calling thread, so a figure is a single sample that includes any first-use
// cost inside work.
double millis(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

StripPlan benchPlan()
{
    StripPlan plan;
    // Strip 0 is not counted as a step: strips 0..799 need 799 steps, and the last one covers rows
    // 21573 to 21597, the canvas height.
    plan.stepCount = Strips - 1;
    plan.excerptWidth = FrameWidth;
    plan.excerptHeight = Band;
    // The band is centred, (576 - 24) / 2 = 276, and its bottom edge 300 is excluded.
    plan.sourceRect = IntRect{0, 276, FrameWidth, 276 + Band};
    plan.canvasWidth = FrameWidth;
    plan.canvasHeight = (Gap + Band) * plan.stepCount + Band;
    plan.stepY = Gap + Band;
    return plan;
}

// A ratio below 1 means that the program's own routine was faster than Qt's.
void report(const char *what, double ours, double reference)
{
    std::printf("%-34s %9.1f ms  reference %9.1f ms  ratio %.2f\n", what, ours, reference, ours / reference);
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const StripPlan plan = benchPlan();
    LayoutSettings settings = defaultLayoutSettings();
    // Alternating two frames keeps neighbouring strips different; seed 40 shifts the red ramp and
    // changes the grain.
    const QImage frames[2] = {filmFrame(0), filmFrame(40)};

    StripComposer composer(plan, settings);
    // These copies also fill the canvas that the palette matching and the BMP sections read, so
    // they have to run first.
    const double ourCopies = millis([&] {
        for (int k = 0; k < Strips; ++k)
            composer.copyExcerpt(frames[k % 2], plan.sourceRect, plan.excerptRect(k));
    });
    // Allocated and filled before the timer starts, so that only the blits are counted.
    QImage blitTarget(plan.canvasWidth, plan.canvasHeight, QImage::Format_RGB32);
    blitTarget.fill(Qt::white);
    const double qtCopies = millis([&] {
        QPainter painter(&blitTarget);
        // Source mode overwrites the target pixels instead of blending them, which makes the blit
        // a plain copy like copyExcerpt.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect source(0, 276, FrameWidth, Band);
        for (int k = 0; k < Strips; ++k)
            painter.drawImage(QPoint(0, k * (Gap + Band)), frames[k % 2], source);
    });
    report("800 excerpt copies", ourCopies, qtCopies);

    // Fetched ahead of both timers, so neither matching figure includes building the palette.
    HalftonePalette::instance();  // built once per program, not per image
    StripImage eightBit;
    const double ourMatching = millis([&] { eightBit = StripImage::fromRgb(composer.canvas(), 0); });
    QImage qtIndexed;
    const double qtMatching = millis([&] {
        // These flags turn off error diffusion, so Qt too looks for the nearest colour of the same
        // table.
        qtIndexed = composer.canvas().convertToFormat(QImage::Format_Indexed8, HalftonePalette::instance().colorTable(),
                                                      Qt::ThresholdDither | Qt::AvoidDither);
    });
    report("8-bit nearest palette colour", ourMatching, qtMatching);

    // Converted outside the timers; both writers then get the same 24-bit pixels and differ only
    // in the writing.
    const StripImage full = StripImage::fromRgb(composer.canvas(), 1);
    QTemporaryDir dir;
    const double ourSave = millis([&] { saveBmpFile(full, dir.filePath(QStringLiteral("ours.bmp"))); });
    const double qtSave = millis([&] { full.pixels().save(dir.filePath(QStringLiteral("qt.bmp")), "BMP"); });
    report("24-bit BMP file", ourSave, qtSave);
    const double ourSave8 = millis([&] { saveBmpFile(eightBit, dir.filePath(QStringLiteral("ours8.bmp"))); });
    const double qtSave8 = millis([&] { eightBit.pixels().save(dir.filePath(QStringLiteral("qt8.bmp")), "BMP"); });
    report("8-bit BMP file", ourSave8, qtSave8);

    std::printf("strip image %d x %d pixels\n", plan.canvasWidth, plan.canvasHeight);
    return 0;
}
