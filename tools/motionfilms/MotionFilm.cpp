/*
 * Paints a film of a ball in known motion, frame by frame, and returns the ball's true place in
 * each frame. The recipe picks a function from time to pixel position; each frame samples it at
 * several moments of the exposure, turns the samples into one blurred disc over a fixed
 * background, adds noise and hands the picture to the writer. The pendulum's state and the noise
 * state carry on from frame to frame, so the frames have to be made in order. Both random
 * sequences start from constants.
 */
#include "motionfilms/MotionFilm.h"

#include "fixtures/FilmWriter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace strobilo::fixtures {

namespace {

constexpr int SubFrames = 16;  // positions painted over one exposure
constexpr double BallRadiusPixels = 9.5;

// A still background with texture at several scales: soft patches of
// colour, fine stripes and grain. Fixed for a size.
QImage texturedBackground(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // The 32-bit unsigned arithmetic wraps around by definition. Only the top 8 bits become grain,
    // because the low bits of such a generator repeat after short periods; 0..255 is mapped to
    // -8..8.
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double grain = double(seed >> 24) / 255.0 * 16 - 8;
            const double patch = 30 * std::sin(x / 23.0) * std::cos(y / 17.0);
            // Integer division makes blocks 3 pixels wide and 5 high, and every fourth one is
            // lighter. In the top rows x = 0..2 and x = 12..14 are light; each block row further
            // down shifts them, so the stripes slant.
            const double stripes = ((x / 3 + y / 5) % 4 == 0) ? 18 : 0;
            const double base = 110 + patch + stripes + grain;
            line[x] = qRgb(std::clamp(int(base), 0, 255), std::clamp(int(base + 8), 0, 255),
                           std::clamp(int(base + 20 - patch / 2), 0, 255));
        }
    }
    return picture;
}

// A pendulum by its full equation of motion, theta'' = -(g / l) sin theta,
// with the classical Runge-Kutta method in fixed small steps, from rest.
class PendulumSwing {
public:
    PendulumSwing(double gravity, double length, double startAngle)
        : k_(gravity / length)
        , angle_(startAngle)
    {
    }

    // Times must not go backwards from one call to the next.
    double angleAt(double t)
    {
        // Whole steps stay in the object, so a call pays only for the time since the previous one:
        // 50000 steps per second of motion.
        constexpr double step = 2e-5;
        while (time_ + step <= t)
            advance(step);
        // The remainder is taken on a copy, which keeps time_ on the grid of whole steps. It is
        // negative when t lies before time_, as in the first frame, whose exposure opens before t
        // = 0; the copy then takes one step backwards from the release.
        const double rest = t - time_;
        PendulumSwing partial = *this;
        partial.advance(rest);
        return partial.angle_;
    }

private:
    // The a values are slopes of the angle, the v values slopes of the speed. All eight are worked
    // out from the old state before angle_ and speed_ change; updating either one earlier would
    // spoil the later slopes.
    void advance(double h)
    {
        const auto accel = [this](double a) { return -k_ * std::sin(a); };
        const double a1 = speed_, v1 = accel(angle_);
        const double a2 = speed_ + h / 2 * v1, v2 = accel(angle_ + h / 2 * a1);
        const double a3 = speed_ + h / 2 * v2, v3 = accel(angle_ + h / 2 * a2);
        const double a4 = speed_ + h * v3, v4 = accel(angle_ + h * a3);
        angle_ += h / 6 * (a1 + 2 * a2 + 2 * a3 + a4);
        speed_ += h / 6 * (v1 + 2 * v2 + 2 * v3 + v4);
        time_ += h;
    }

    double k_;
    double angle_;
    double speed_ = 0;
    double time_ = 0;
};

// Noise of about the given standard deviation: the sum of four uniform
// numbers, scaled.
class CameraNoise {
public:
    // A uniform number over 256 levels has a deviation of 256 / sqrt(12), and the sum of four has
    // twice that, 256 / sqrt(3). The scale is the inverse of this times the wanted deviation. For
    // 3.0 it is about 0.0203, so no value goes beyond 10 levels either way.
    explicit CameraNoise(double deviation) : scale_(deviation * std::sqrt(3.0) / 2.0 / 128.0) {}
    int next()
    {
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
            sum += double(std::int64_t(state_ >> 56) - 128);
        }
        return int(std::lround(sum * scale_));
    }

private:
    double scale_;
    std::uint64_t state_ = 88172645463325252ull;
};

}  // namespace

MotionFilmTruth writeMotionFilm(const QString &path, const MotionFilmRecipe &recipe)
{
    const QSize size = recipe.size;
    // Both ends of the motion get a frame: 1 s at 60 per second gives 61 frames, the last at t =
    // 1.
    const int frames = int(std::lround(recipe.seconds * recipe.recordedFps)) + 1;
    const double g = recipe.gravity;
    MotionFilmTruth truth;

    // Where the ball is at time t, in picture pixels.
    std::function<QPointF(double)> centreAt;
    std::function<QPointF(double)> pivotToBall;  // the pendulum's thread, from its pivot
    const double margin = 3 * BallRadiusPixels;
    // Declared out here because the pendulum's centreAt holds a reference to it and is called
    // until the last frame. The values given here are replaced before use.
    PendulumSwing swing(g, 1.0, 0.0);
    QPointF pivot;
    if (recipe.motion == MotionFilmRecipe::Motion::Throw) {
        // Up and back down to the start height in the film's time, across
        // the picture; the scale makes the highest point touch the top margin.
        const double t = recipe.seconds;
        // Half the film is the climb, so the rise is g (t / 2)^2 / 2. With the default recipe that
        // is 1.226 m over 423 pixels, about 345 pixels per metre. Seconds and gravity must be
        // above zero, as the scale divides by the rise.
        const double rise = g * t * t / 8;
        truth.pixelsPerMetre = (size.height() - 2 * margin) / rise;
        const double ppm = truth.pixelsPerMetre;
        const QPointF start(margin, size.height() - margin);
        const double vx = (size.width() - 2 * margin) / ppm / t, vy = g * t / 2;
        centreAt = [=](double s) { return start + QPointF(vx * s, -(vy * s - g * s * s / 2)) * ppm; };
    } else {
        // Hung at the top middle, its thread nearly the picture's height,
        // released from 30 degrees to one side.
        truth.pixelsPerMetre = (size.height() - 2 * margin) / 1.0;
        // The thread is sized so that the ball's lowest centre lies one margin above the bottom
        // edge. For a height of 480 the pivot is at y = 14.25 and the thread is 437.25 pixels
        // long, which reaches 451.5.
        pivot = QPointF(size.width() / 2.0, margin / 2);
        const double length = (size.height() - margin * 1.5) / truth.pixelsPerMetre;
        swing = PendulumSwing(g, length, 30 * std::numbers::pi / 180);
        const double ppm = truth.pixelsPerMetre;
        centreAt = [=, &swing](double s) {
            const double angle = swing.angleAt(s);
            return pivot + QPointF(std::sin(angle), std::cos(angle)) * length * ppm;
        };
    }

    VideoSettings settings{.container = "mp4",
                           .encoder = "libx264",
                           .size = size,
                           .frameRate = {recipe.playedFps, 1},
                           .gopSize = 2 * recipe.playedFps,
                           .pixelFormat = AV_PIX_FMT_YUV420P,
                           .encoderOptions = {{"preset", "veryfast"}, {"crf", std::to_string(recipe.crf)}}};
    // Slow motion is played at one rate and shot at another, so the shooting rate travels as a
    // file tag, such as 240.000000. The MP4 muxer writes freely named keys like this one only with
    // use_metadata_tags.
    if (recipe.recordedFps != recipe.playedFps) {
        settings.muxerOptions = {{"movflags", "use_metadata_tags"}};
        settings.fileTags = {{"com.android.capture.fps", std::to_string(recipe.recordedFps) + ".000000"}};
    }
    FilmWriter writer(path, settings);
    const QImage background = texturedBackground(size);
    const QColor ball(250, 205, 60);
    CameraNoise noise(recipe.noise);
    const int patchSide = int(2 * BallRadiusPixels) + 6;
    for (int n = 0; n < frames; ++n) {
        const double t = double(n) / recipe.recordedFps;
        const double open = recipe.exposure / recipe.recordedFps;
        // The ball's cover of each pixel, summed over the exposure.
        std::vector<QPointF> sub;
        QPointF mean(0, 0);
        // Samples sit in the middle of 16 equal slices, evenly around t. An exposure of at most 1
        // keeps the times rising from one frame to the next, as PendulumSwing needs.
        for (int k = 0; k < SubFrames; ++k) {
            sub.push_back(centreAt(t - open / 2 + open * (k + 0.5) / SubFrames));
            mean += sub.back() / SubFrames;
        }
        // The first and last places alone do not bound the path, since the ball may turn back in
        // between, so the loop adds the square around each sample. Each square is 25 pixels wide
        // for a ball of 19, which leaves room for softened edges.
        QRectF reach(sub.front(), sub.back());
        reach = reach.normalized().adjusted(-patchSide / 2.0, -patchSide / 2.0, patchSide / 2.0, patchSide / 2.0);
        for (const QPointF &p : sub)
            reach |= QRectF(p - QPointF(patchSide / 2.0, patchSide / 2.0), QSizeF(patchSide, patchSide));
        const QRect patchRect = reach.toAlignedRect();
        std::vector<double> cover(std::size_t(patchRect.width()) * patchRect.height(), 0.0);
        QImage patch(patchRect.size(), QImage::Format_ARGB32_Premultiplied);
        // Each sample is drawn alone on a cleared patch and adds a sixteenth of its alpha. A pixel
        // covered all the time reaches 1, one covered in 4 of the 16 samples 0.25.
        for (const QPointF &p : sub) {
            patch.fill(Qt::transparent);
            QPainter painter(&patch);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(p - patchRect.topLeft(), BallRadiusPixels, BallRadiusPixels);
            painter.end();
            for (int y = 0; y < patch.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(patch.constScanLine(y));
                for (int x = 0; x < patch.width(); ++x)
                    cover[std::size_t(y) * patch.width() + x] += qAlpha(line[x]) / 255.0 / SubFrames;
            }
        }

        QImage picture = background;
        // The thread goes on before the ball is blended, so the ball hides its lower end.
        if (recipe.motion == MotionFilmRecipe::Motion::Pendulum) {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(40, 40, 40), 1.0));
            painter.drawLine(pivot, mean);
        }
        for (int y = 0; y < patchRect.height(); ++y) {
            // The patch may stick out over the picture's edge; those rows and columns are skipped.
            const int py = patchRect.top() + y;
            if (py < 0 || py >= size.height())
                continue;
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(py));
            for (int x = 0; x < patchRect.width(); ++x) {
                const int px = patchRect.left() + x;
                const double c = cover[std::size_t(y) * patchRect.width() + x];
                if (px < 0 || px >= size.width() || c <= 0)
                    continue;
                const QRgb under = line[px];
                const auto mix = [c](int a, int b) { return int(std::lround(a * (1 - c) + b * c)); };
                line[px] = qRgb(mix(qRed(under), ball.red()), mix(qGreen(under), ball.green()),
                                mix(qBlue(under), ball.blue()));
            }
        }
        // Noise comes last so that ball, thread and background all carry it. The clamp matters for
        // the ball: red 250 plus 10 stops at 255 instead of spilling into the neighbouring
        // channel.
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb(std::clamp(qRed(line[x]) + noise.next(), 0, 255),
                               std::clamp(qGreen(line[x]) + noise.next(), 0, 255),
                               std::clamp(qBlue(line[x]) + noise.next(), 0, 255));
        }
        writer.writePicture(picture, n);
        // The centroid of the blurred ball is the mean of its places.
        truth.centres.push_back(mean);
        // This is the time of shooting, not of playing: shot at 240 and played at 30 per second,
        // frame 24 has 0.1 s here but is shown at 0.8 s.
        truth.seconds.push_back(t);
    }
    writer.finish();
    return truth;
}

}  // namespace strobilo::fixtures
