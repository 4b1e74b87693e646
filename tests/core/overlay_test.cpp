// The stroboscopic picture over synthetic frames without noise, where every
// pixel is known: objects whole with their faint edges, specks gone, the
// background exact, and the background sample spread evenly.

#include "core/overlay/BackgroundSample.h"
#include "core/overlay/HeldFrames.h"
#include "core/overlay/ObjectsInBands.h"
#include "core/overlay/OverlayCapture.h"
#include "core/overlay/OverlayComposer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <numeric>
#include <random>
#include <vector>

using namespace strobilo;

namespace {

constexpr int Width = 120;
constexpr int Height = 40;
constexpr int Frames = 9;
const QRgb Red = qRgb(220, 30, 30);

QRgb groundAt(int x, int y)
{
    return qRgb(60 + x % 50, 80 + (y * 3) % 40, 140 - x / 3);
}

QRgb blend(QRgb a, QRgb b, int percentOfA)
{
    const auto mix = [&](int u, int v) { return (u * percentOfA + v * (100 - percentOfA) + 50) / 100; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

// Frame n: a red 7 x 7 square at x = 4 + 12 n, ringed by one pixel of a
// faint 10 % red (fainter than the threshold, which the lack of noise sets
// to its least), and specks that the opening must take away: a lone pixel,
// a 2 x 2 block, a line one pixel thick.
class SyntheticFilm : public FrameStepper, public PictureSource {
public:
    static IntRect square(int n) { return {4 + 12 * n, 16, 11 + 12 * n, 23}; }
    static IntRect ring(int n)
    {
        const IntRect s = square(n);
        return {s.left - 1, s.top - 1, s.right + 1, s.bottom + 1};
    }

    void seekTo(int frame) override { frame_ = std::min(frame, Frames - 1); }
    void stepBy(int frames) override { frame_ = std::min(frame_ + (stuck ? 0 : frames), Frames - 1); }
    int position() const override { return frame_; }

    ShownRegion shownRegion(const IntRect &) override
    {
        QImage picture(Width, Height, QImage::Format_RGB32);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                picture.setPixel(x, y, groundAt(x, y));
        const auto fill = [&](const IntRect &r, QRgb c) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    picture.setPixel(x, y, c);
        };
        const IntRect r = ring(frame_);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                picture.setPixel(x, y, blend(Red, groundAt(x, y), 10));
        fill(square(frame_), Red);
        const int s = 7 * frame_ % 100;
        fill({s + 3, 3, s + 4, 4}, Qt::white);
        fill({s + 10, 6, s + 12, 8}, Qt::white);
        fill({s + 15, 2, s + 16, 12}, Qt::black);
        return {picture, {}};
    }

    bool stuck = false;

private:
    int frame_ = 0;
};

LabelDrawing noLabels()
{
    return LabelDrawing{[](double, int) { return QString(); }, [](QPainter &, int, int, int, const QString &) {},
                        [](int x, int y, int, const QString &) { return IntRect{x, y, x, y}; }};
}

OverlaySettings settingsFor(int timeLapse)
{
    OverlaySettings s;
    s.sourceRect = {0, 0, Width, Height};
    s.timeLapse = timeLapse;
    s.timeMarks = false;
    s.pixelFormat = 1;
    return s;
}

TEST(Overlay, ObjectsWithTheirFaintEdgesOnTheExactBackgroundAndNoSpecks)
{
    for (const int timeLapse : {1, 2, 3}) {
        SyntheticFilm film;
        OverlayCapture capture(film, film, noLabels());
        const std::optional<StripImage> image = capture.run(settingsFor(timeLapse), CaptureScene{0, Frames - 1});
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(capture.threshold(), 30);

        std::vector<int> shownFrames;
        for (int n = 0; n < Frames; n += timeLapse)
            shownFrames.push_back(n);
        ASSERT_EQ(capture.positions().size(), shownFrames.size()) << timeLapse;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                QRgb expected = groundAt(x, y);
                for (const int n : shownFrames) {
                    const IntRect s = SyntheticFilm::square(n), r = SyntheticFilm::ring(n);
                    if (x >= s.left && x < s.right && y >= s.top && y < s.bottom)
                        expected = Red;
                    else if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        expected = blend(Red, groundAt(x, y), 10);
                }
                ASSERT_EQ(image->pixel(x, y), expected) << "time lapse " << timeLapse << " at " << x << "," << y;
            }
        }
        for (std::size_t i = 0; i < shownFrames.size(); ++i) {
            const OverlayPosition &p = capture.positions()[i];
            EXPECT_EQ(p.frame, shownFrames[i]);
            EXPECT_TRUE(p.found);
            EXPECT_EQ(p.centre, (IntPoint{7 + 12 * shownFrames[i], 19})) << i;
        }
    }
}

TEST(Overlay, APlayerThatDoesNotAdvanceGivesItsOneFrameWithoutObject)
{
    SyntheticFilm film;
    film.stuck = true;
    OverlayCapture capture(film, film, noLabels());
    // A scene of more frames than the background sample holds.
    const std::optional<StripImage> image = capture.run(settingsFor(1), CaptureScene{0, 99});
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(capture.positions().size(), 1u);
    EXPECT_FALSE(capture.positions()[0].found);
    const QImage first = film.shownRegion({}).picture;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(image->pixel(x, y), first.pixel(x, y)) << x << "," << y;
}

// The object's pixels by their rule, on whole grids with nothing beyond the
// picture's edges: those farther than the threshold from the background, a
// 3 x 3 erosion and dilation of them, then grown twice by a pixel into
// neighbours farther than half the threshold.
std::vector<std::uint8_t> objectByRule(const QImage &frame, const QImage &background, int threshold)
{
    const int w = frame.width(), h = frame.height();
    using Grid = std::vector<std::uint8_t>;
    const auto at = [&](const Grid &g, int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : g[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };
    const auto filtered = [&](const Grid &g, bool dilate) {
        Grid out(g.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int all = 1, any = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        all &= at(g, x + dx, y + dy);
                        any |= at(g, x + dx, y + dy);
                    }
                out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t(dilate ? any : all);
            }
        return out;
    };
    Grid strong(std::size_t(w) * std::size_t(h)), weak(strong.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = colourDistance(frame.constScanLine(y) + 3 * x, background.constScanLine(y) + 3 * x);
            strong[std::size_t(y) * std::size_t(w) + std::size_t(x)] = d > threshold;
            weak[std::size_t(y) * std::size_t(w) + std::size_t(x)] = d > threshold / 2;
        }
    Grid object = filtered(filtered(strong, false), true);
    for (int step = 0; step < 2; ++step) {
        const Grid grown = filtered(object, true);
        for (std::size_t i = 0; i < object.size(); ++i)
            object[i] = std::uint8_t(object[i] | (grown[i] & weak[i]));
    }
    return object;
}

// A finder reused from frame to frame answers as a new one would, and as
// the rule says: what earlier frames left in its working memory and in a
// mask handed back to it never shows. Frames of random objects, large and
// small, strong and faint, some reaching the picture's edges, some frames
// without any, some with specks of noise on and off the objects.
TEST(ObjectFinder, AnswersAsIfNewWhateverFramesCameBefore)
{
    const QSize size(90, 60);
    QImage background(size, QImage::Format_RGB888);
    background.fill(qRgb(90, 100, 110));
    std::mt19937 random(11);
    const auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
    ObjectFinder reused(background, MinAutomaticThreshold);
    ObjectMask handedBack;
    for (int f = 0; f < 300; ++f) {
        QImage frame = background.copy();
        QPainter paint(&frame);
        for (int objects = between(0, 3); objects > 0; --objects) {
            const int w = between(1, f % 7 == 0 ? size.width() : 30);
            const int h = between(1, f % 7 == 0 ? size.height() : 30);
            // Strong (far above the threshold) or faint (between half of it and it).
            const int lift = random() % 3 == 0 ? 8 : 60;
            paint.fillRect(between(-5, size.width() - 1), between(-5, size.height() - 1), w, h,
                           QColor(90 + lift, 100 + lift, 110 + lift));
        }
        paint.end();
        if (f % 3 == 1)
            for (int specks = between(0, 200); specks > 0; --specks) {
                uchar *pixel = frame.scanLine(between(0, size.height() - 1)) + 3 * between(0, size.width() - 1);
                const int lift = between(-40, 40);
                for (int c = 0; c < 3; ++c)
                    pixel[c] = uchar(std::clamp(pixel[c] + lift, 0, 255));
            }
        ObjectFinder fresh(background, MinAutomaticThreshold);
        const ObjectMask &expected = fresh.find(frame);
        const std::vector<std::uint8_t> byRule = objectByRule(frame, background, MinAutomaticThreshold);
        for (int y = 0; y < size.height(); ++y)
            ASSERT_EQ(std::memcmp(expected.row(y), byRule.data() + std::size_t(y) * std::size_t(size.width()),
                                  std::size_t(size.width())),
                      0)
                << "frame " << f << ", row " << y;
        const ObjectMask &found = reused.find(frame);
        reused.find(frame, handedBack);
        for (const ObjectMask *mask : {&found, static_cast<const ObjectMask *>(&handedBack)}) {
            ASSERT_EQ(mask->bounds(), expected.bounds()) << "frame " << f;
            ASSERT_EQ(mask->centre(), expected.centre()) << "frame " << f;
            for (int y = 0; y < size.height(); ++y)
                ASSERT_EQ(std::memcmp(mask->row(y), expected.row(y), std::size_t(size.width())), 0)
                    << "frame " << f << ", row " << y;
        }
    }
}

// Objects large enough to be placed in bands on several cores, each
// overlapping the ones before across the bands: a later object covers an
// earlier one unless it lies much nearer the background.
TEST(OverlayComposer, LargeObjectsCoverEarlierOnesUnlessFainter)
{
    const QSize size(700, 500);
    const QRgb ground = qRgb(100, 100, 100);
    struct Shape {
        IntRect rect;
        QRgb colour;
    };
    const Shape shapes[] = {
        {{20, 10, 620, 470}, qRgb(200, 100, 100)},  // 100 from the ground
        {{0, 120, 700, 500}, qRgb(100, 100, 230)},  // 130: covers the first
        {{50, 0, 650, 450}, qRgb(130, 100, 100)},   // 30: too faint to cover either
    };
    const auto inside = [](const IntRect &r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    QImage background(size, QImage::Format_RGB888);
    background.fill(ground);
    OverlayComposer composer(background);
    ObjectFinder finder(background, 20);
    for (const Shape &shape : shapes) {
        QImage frame = background.copy();
        QPainter(&frame).fillRect(QRect(shape.rect.left, shape.rect.top, shape.rect.right - shape.rect.left,
                                        shape.rect.bottom - shape.rect.top),
                                  QColor::fromRgb(shape.colour));
        const ObjectMask &mask = finder.find(frame);
        ASSERT_EQ(mask.bounds(), shape.rect);
        composer.place(frame, mask, QString());
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            QRgb expected = ground;
            if (inside(shapes[1].rect, x, y))
                expected = shapes[1].colour;
            else if (inside(shapes[0].rect, x, y))
                expected = shapes[0].colour;
            else if (inside(shapes[2].rect, x, y))
                expected = shapes[2].colour;
            ASSERT_EQ(composer.picture().pixel(x, y), expected) << x << "," << y;
        }
}

// Pieces of one object far apart in the same rows, one across two of the
// stretches a row is looked at in, one ending at the picture's edge: each
// is placed, and the gaps between them are left as they were.
TEST(OverlayComposer, PlacesEveryPieceOfAnObjectAcrossTheGapsOfItsRows)
{
    const QSize size(701, 60);
    const QRgb ground = qRgb(100, 100, 100);
    const QRgb colour = qRgb(30, 200, 60);
    const IntRect pieces[] = {{2, 10, 6, 40}, {140, 12, 143, 20}, {333, 30, 400, 33}, {697, 5, 701, 50}};
    QImage background(size, QImage::Format_RGB888);
    background.fill(ground);
    QImage frame = background.copy();
    QPainter painter(&frame);
    for (const IntRect &r : pieces)
        painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QColor::fromRgb(colour));
    painter.end();
    ObjectFinder finder(background, 20);
    OverlayComposer composer(background);
    const ObjectMask &mask = finder.find(frame);
    ASSERT_EQ(mask.bounds(), (IntRect{2, 5, 701, 50}));
    composer.place(frame, mask, QString());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool inPiece = std::any_of(std::begin(pieces), std::end(pieces), [&](const IntRect &r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            ASSERT_EQ(composer.picture().pixel(x, y), inPiece ? colour : ground) << x << "," << y;
        }
}

TEST(BackgroundSample, TakesAllFramesUpToItsSizeThenSpreadsEvenly)
{
    EXPECT_EQ(BackgroundSample::sampledIndices(1), std::vector<int>{0});
    std::vector<int> all(BackgroundSample::MaxFrames);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(BackgroundSample::sampledIndices(BackgroundSample::MaxFrames), all);

    for (const int count : {33, 100, 1000}) {
        const std::vector<int> taken = BackgroundSample::sampledIndices(count);
        ASSERT_EQ(taken.size(), std::size_t(BackgroundSample::MaxFrames));
        EXPECT_EQ(taken.front(), 0);
        EXPECT_EQ(taken.back(), count - 1);
        const int spacing = (count - 1) / (BackgroundSample::MaxFrames - 1);
        for (std::size_t i = 1; i < taken.size(); ++i) {
            EXPECT_GE(taken[i] - taken[i - 1], spacing) << count;
            EXPECT_LE(taken[i] - taken[i - 1], spacing + 1) << count;
        }
    }
}

TEST(BackgroundSample, MedianPerChannelTakesTheLowerMiddleOfAnEvenCount)
{
    BackgroundSample sample;
    const std::vector<QRgb> colours = {qRgb(10, 200, 7), qRgb(30, 100, 9), qRgb(20, 50, 8), qRgb(40, 150, 1)};
    for (const QRgb c : colours) {
        QImage frame(2, 1, QImage::Format_RGB888);
        frame.fill(c);
        sample.add(frame);
    }
    EXPECT_EQ(sample.median().pixel(1, 0), qRgb(20, 100, 7));
}

// Every sample size, in rows narrower than the median's vector chunks and
// in rows that end in part of one, against each byte's values sorted.
TEST(BackgroundSample, MedianOfEverySampleSizeIsEachBytesLowerMiddle)
{
    std::mt19937 random(7);
    for (const int width : {5, 13, 40}) {
        for (int count = 1; count <= BackgroundSample::MaxFrames; ++count) {
            BackgroundSample sample;
            for (int f = 0; f < count; ++f) {
                QImage frame(width, 3, QImage::Format_RGB888);
                for (int y = 0; y < frame.height(); ++y)
                    for (int b = 0; b < 3 * width; ++b)
                        // Few distinct values, so that ties occur.
                        frame.scanLine(y)[b] = uchar(random() % 4 == 0 ? 255 * (random() % 2) : random() % 7);
                sample.add(frame);
            }
            const QImage median = sample.median();
            for (int y = 0; y < median.height(); ++y)
                for (int b = 0; b < 3 * width; ++b) {
                    std::vector<uchar> values;
                    for (const QImage &frame : sample.frames())
                        values.push_back(frame.constScanLine(y)[b]);
                    std::sort(values.begin(), values.end());
                    ASSERT_EQ(median.constScanLine(y)[b], values[std::size_t(count - 1) / 2])
                        << "width " << width << ", " << count << " frames, row " << y << ", byte " << b;
                }
        }
    }
}

// Frames of objects that cross the bands' edges, pass diagonally from one
// band into the next, or split into parts of one size in different bands,
// with faint edges to grow into and specks to take away, on a textured
// background.
QImage bandedFrame(QSize size, int n, const QImage &background)
{
    std::mt19937 random(std::uint32_t(97 + n));
    QImage frame = background.copy();
    const auto paint = [&](int x, int y, QRgb c) {
        if (x >= 0 && y >= 0 && x < size.width() && y < size.height()) {
            uchar *p = frame.scanLine(y) + 3 * x;
            p[0] = uchar(qRed(c));
            p[1] = uchar(qGreen(c));
            p[2] = uchar(qBlue(c));
        }
    };
    const auto groundOf = [&](int x, int y) {
        const uchar *p = background.constScanLine(std::clamp(y, 0, size.height() - 1))
            + 3 * std::clamp(x, 0, size.width() - 1);
        return qRgb(p[0], p[1], p[2]);
    };
    for (int disc = 0; disc < 3; ++disc) {
        const int cx = int(random() % unsigned(size.width())), cy = int(random() % unsigned(size.height()));
        const int r = 2 + int(random() % 9);
        for (int y = cy - r - 2; y <= cy + r + 2; ++y)
            for (int x = cx - r - 2; x <= cx + r + 2; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= r * r)
                    paint(x, y, Red);
                else if (d2 <= (r + 2) * (r + 2))
                    paint(x, y, blend(Red, groundOf(x, y), 25));
            }
    }
    // A line one step down a column and one along a row, three pixels thick.
    const int x0 = int(random() % unsigned(size.width()));
    for (int t = 0; t < size.height(); ++t)
        for (int k = 0; k < 3; ++k)
            paint(x0 + t + k, t, Qt::white);
    // Two squares of one size, one in the upper half and one in the lower.
    for (const int top : {size.height() / 4, 3 * size.height() / 4}) {
        const int left = int(random() % unsigned(std::max(1, size.width() - 6)));
        for (int y = top; y < top + 5; ++y)
            for (int x = left; x < left + 5; ++x)
                paint(x, y, Qt::black);
    }
    for (int speck = 0; speck < 6; ++speck)
        paint(int(random() % unsigned(size.width())), int(random() % unsigned(size.height())), Qt::white);
    return frame;
}

// Found band by band on several cores and placed there, every frame's
// object is the one found in the whole frame, pixel for pixel with its
// bounds, centre and largest part, and the picture the one placed whole;
// frames are held whole only where asked for.
TEST(ObjectsInBands, FindAndPlaceAsInWholeFrames)
{
    struct Case {
        QSize size;
        int cores;
    };
    constexpr int Count = 12;
    for (const Case c : {Case{{64, 200}, 7}, Case{{48, 300}, 2}, Case{{40, 40}, 3}, Case{{30, 33}, 1},
                         Case{{50, 97}, 4}}) {
        const std::string name =
            std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()) + " on " + std::to_string(c.cores);
        QImage background(c.size, QImage::Format_RGB888);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb g = groundAt(x, y);
                uchar *p = background.scanLine(y) + 3 * x;
                p[0] = uchar(qRed(g));
                p[1] = uchar(qGreen(g));
                p[2] = uchar(qBlue(g));
            }
        std::vector<QImage> frames;
        for (int n = 0; n < Count; ++n)
            frames.push_back(bandedFrame(c.size, n, background));
        // Known largest parts: a bar down the whole frame, larger than a
        // square beside it, which is larger than the bar's piece in any
        // band; and of two squares of one size, the upper.
        const auto filled = [&](std::initializer_list<IntRect> rects) {
            QImage frame = background.copy();
            for (const IntRect &r : rects)
                for (int y = r.top; y < r.bottom; ++y)
                    std::fill_n(frame.scanLine(y) + 3 * r.left, 3 * (r.right - r.left), uchar(255));
            return frame;
        };
        const int side = int(std::ceil(std::sqrt(1.35 * c.size.height())));
        const IntRect bar{2, 0, 5, c.size.height()};
        const IntRect upper{10, c.size.height() / 4, 15, c.size.height() / 4 + 5};
        frames.push_back(filled({bar, {c.size.width() - side - 2, 3, c.size.width() - 2, 3 + side}}));
        frames.push_back(filled({upper, {10, 3 * c.size.height() / 4, 15, 3 * c.size.height() / 4 + 5}}));
        const std::map<int, IntRect> largest = {{Count, bar}, {Count + 1, upper}};
        const int count = int(frames.size());

        ObjectFinder whole(background, 60);
        OverlayComposer placedWhole(background);
        std::vector<ObjectMask> masks;
        for (const QImage &frame : frames) {
            masks.push_back(whole.find(frame));
            placedWhole.place(frame, masks.back(), QString::number(masks.size()));
        }

        for (const bool wholeFrames : {false, true}) {
            std::vector<ObjectFinder> finders;
            for (int i = 0; i < c.cores; ++i)
                finders.emplace_back(background, 60);
            OverlayComposer placedInBands(background);
            const BandRowsOf rowsOf = [&](int, int index, int top, int rows, QImage &) {
                return frames[std::size_t(index)].copy(0, top, c.size.width(), rows);
            };
            const BandPlacing place = [&](const QImage &rows, int firstRow, const ObjectMask &mask, int top,
                                          int bottom, int left, int right) {
                placedInBands.placeRows(rows, firstRow, mask, top, bottom, left, right);
            };
            int toldCount = 0;
            const ObjectTold told = [&](int index, const QImage &frame, const ObjectMask &object) {
                const ObjectMask &expected = masks[std::size_t(index)];
                EXPECT_EQ(toldCount++, index) << name;
                EXPECT_EQ(frame.isNull(), !wholeFrames) << name;
                if (wholeFrames) {
                    EXPECT_EQ(frame, frames[std::size_t(index)]) << name << ", frame " << index;
                }
                EXPECT_FALSE(object.empty()) << name << ", frame " << index;
                EXPECT_EQ(object.bounds(), expected.bounds()) << name << ", frame " << index;
                EXPECT_EQ(object.centre(), expected.centre()) << name << ", frame " << index;
                EXPECT_EQ(object.largestPart().bounds, expected.largestPart().bounds) << name << ", frame " << index;
                EXPECT_EQ(object.largestPart().centre, expected.largestPart().centre) << name << ", frame " << index;
                if (largest.count(index)) {
                    EXPECT_EQ(object.largestPart().bounds, largest.at(index)) << name << ", frame " << index;
                }
                for (int y = 0; y < c.size.height(); ++y)
                    EXPECT_EQ(std::memcmp(object.row(y), expected.row(y), std::size_t(c.size.width())), 0)
                        << name << ", frame " << index << ", row " << y;
                placedInBands.markObject(object, QString::number(index + 1));
                return true;
            };
            EXPECT_TRUE(findObjectsInBands(count, c.size, finders, rowsOf, place, wholeFrames, told)) << name;
            EXPECT_EQ(toldCount, count) << name;
            EXPECT_EQ(placedInBands.picture(), placedWhole.picture()) << name;
        }
    }
}

// Frames are told in order on the calling thread, each with its own object,
// however the cores share the bands; a run told to end ends, and what a
// core throws reaches the caller, with no frame told from the one it
// failed on.
TEST(ObjectsInBands, ToldInOrderOnTheCallingThreadEndedOnRequestFailingWhereACoreFails)
{
    struct Case {
        int cores;
        int endAfter;  // -1: to the end
        int failingCore;  // -1: none
    };
    constexpr int Count = 40;
    const QSize size(64, 128);
    const auto square = [](int index) { return IntRect{index, 20 + index, index + 5, 25 + 2 * index}; };
    QImage background(size, QImage::Format_RGB888);
    background.fill(Qt::black);
    for (const Case c : {Case{2, -1, -1}, Case{1, -1, -1}, Case{2, 6, -1}, Case{2, -1, 1}, Case{2, -1, 0},
                         Case{1, -1, 0}, Case{4, -1, -1}, Case{4, 6, -1}, Case{4, -1, 2}}) {
        const std::string name = std::to_string(c.cores) + " cores, ending after " + std::to_string(c.endAfter)
            + ", failing on " + std::to_string(c.failingCore);
        std::vector<ObjectFinder> finders;
        for (int i = 0; i < c.cores; ++i)
            finders.emplace_back(background, MinAutomaticThreshold);
        const auto caller = std::this_thread::get_id();
        std::set<int> madeOn;
        bool madeOnCaller = false;
        int firstFailed = Count;
        std::mutex madeGuard;
        const BandRowsOf rowsOf = [&](int core, int index, int top, int rows, QImage &into) {
            {
                const std::lock_guard lock(madeGuard);
                if (core == c.failingCore && index >= 9) {
                    firstFailed = std::min(firstFailed, index);
                    throw std::runtime_error("cannot read frame " + std::to_string(index));
                }
                madeOn.insert(core);
                madeOnCaller = madeOnCaller || std::this_thread::get_id() == caller;
            }
            into.fill(Qt::black);
            const IntRect r = square(index);
            for (int y = std::max(r.top, top); y < std::min(r.bottom, top + rows); ++y)
                std::fill_n(into.scanLine(y - top) + 3 * r.left, 3 * (r.right - r.left), uchar(200));
            return into;
        };
        std::vector<int> told;
        const ObjectTold tell = [&](int index, const QImage &, const ObjectMask &object) {
            EXPECT_EQ(std::this_thread::get_id(), caller) << name;
            // Slow telling lets the cores run ahead as far as they may.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(object.bounds(), square(index)) << name << ", frame " << index;
            told.push_back(index);
            return index != c.endAfter;
        };
        try {
            const bool finished = findObjectsInBands(Count, size, finders, rowsOf, {}, false, tell);
            EXPECT_EQ(c.failingCore, -1) << name;
            EXPECT_EQ(finished, c.endAfter < 0) << name;
        } catch (const std::runtime_error &error) {
            EXPECT_NE(c.failingCore, -1) << name;
            EXPECT_NE(std::string(error.what()).find("cannot read frame"), std::string::npos) << name;
        }
        if (c.failingCore >= 0) {
            EXPECT_LT(firstFailed, Count) << name;
            EXPECT_LE(told.size(), std::size_t(firstFailed)) << name;
        } else {
            EXPECT_EQ(told.size(), std::size_t(c.endAfter >= 0 ? c.endAfter + 1 : Count)) << name;
        }
        for (std::size_t i = 0; i < told.size(); ++i)
            ASSERT_EQ(told[i], int(i)) << name;
        EXPECT_FALSE(madeOnCaller) << name;
        if (c.failingCore < 0 && c.endAfter < 0) {
            EXPECT_EQ(madeOn.size(), std::size_t(c.cores)) << name;
        }
    }
}

}  // namespace
