/*
 * Tests the path from an RGB picture to a strip image of 8 or 24 bits, on to BMP bytes or a file
 * and back, together with the palette matching and row bands behind it. A plain search over the
 * palette supplies the expected index wherever a faster lookup is under test. Pictures come from
 * formulas, so a wrong pixel shows up by its position. The palette is one shared instance, so
 * cells learned in one test are still known to later ones in the same process. File tests each
 * work in a temporary folder of their own.
 */
#include "FileSizeLimit.h"

#include "core/RowBands.h"
#include "core/image/BmpFile.h"
#include "core/image/HalftonePalette.h"
#include "core/image/StripImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace strobilo;
using strobilo::testing::FileSizeLimit;

namespace {

// Reference for the fast lookups: measures the squared RGB distance to every entry. It reads
// entries only through color(), so it never goes through the lookup it is used to judge.
int bruteForceNearest(QRgb c)
{
    const HalftonePalette &palette = HalftonePalette::instance();
    int best = 0;
    // The largest possible distance is 3 * 255 * 255 = 195075, so int cannot overflow and entry 0
    // always replaces this start value.
    int bestDistance = INT32_MAX;
    for (int i = 0; i < HalftonePalette::Size; ++i) {
        const QRgb p = palette.color(i);
        const int dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so among equally close entries the lowest index stays. With <= the last
        // one would win and the tie rule of the tests would break.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// A picture whose every pixel differs from its neighbours, so a shifted,
// flipped or padded row cannot go unnoticed.
QImage distinctPixels(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Pixel (1, 2) becomes red 40, green 120, blue 7 + 26 = 33. Swapping x and y, or red and blue,
    // gives another colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x % 256, 60 * y % 256, (x * 7 + y * 13) % 256));
    return image;
}

// Reads four bytes, lowest first, whatever the byte order of the machine: 36 04 00 00 in hex gives
// 0x436 = 1078. Each char passes through uint8_t first, since a signed char above 0x7F would
// otherwise spread its sign over the higher bytes.
std::uint32_t u32At(const QByteArray &b, int at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8
        | std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t u16At(const QByteArray &b, int at)
{
    // The two bytes are promoted to int before they are joined, hence the cast back to 16 bits.
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

}  // namespace

TEST(HalftonePalette, HoldsStaticColoursAndTheWholeColourCube)
{
    const HalftonePalette &palette = HalftonePalette::instance();
    // A set, so entries that share a colour do no harm; the test asks which colours exist, not
    // where they stand.
    std::set<QRgb> colours;
    for (int i = 0; i < HalftonePalette::Size; ++i)
        colours.insert(palette.color(i));
    // Written with alpha FF, since the set compares whole QRgb values. The two greys, 80 and C0,
    // are no multiples of 33 hex, so the cube below does not cover them.
    for (QRgb c : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFC0C0C0u})
        EXPECT_TRUE(colours.count(c)) << std::hex << c;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                EXPECT_TRUE(colours.count(qRgb(r * 0x33, g * 0x33, b * 0x33))) << r << g << b;
    EXPECT_EQ(palette.colorTable().size(), 256);
}

TEST(HalftonePalette, NearestIndexIsTheLowestOfTheClosestEntries)
{
    const HalftonePalette &palette = HalftonePalette::instance();
    // Compares colours, not indices: if two entries held the same colour, the lookup would rightly
    // return the lower one.
    for (int i = 0; i < HalftonePalette::Size; ++i)
        ASSERT_EQ(palette.color(palette.nearestIndex(palette.color(i))), palette.color(i)) << i;
    // A grid with a step that is prime to the lookup cells lands on every
    // offset inside a cell, including the cell borders.
    HalftoneMatcher matcher;
    // 255 is a multiple of 3, so the grid includes both ends of each channel: 86 values each,
    // 636056 colours in all.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                const int expected = bruteForceNearest(qRgb(r, g, b));
                ASSERT_EQ(palette.nearestIndex(qRgb(r, g, b)), expected) << r << "," << g << "," << b;
                ASSERT_EQ(matcher.nearestIndex(qRgb(r, g, b)), expected) << r << "," << g << "," << b;
            }
    // The grid meets only the greys divisible by 3; this loop adds the rest.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(matcher.nearestIndex(qRgb(v, v, v)), bruteForceNearest(qRgb(v, v, v))) << v;
}

// The palette learns each cell once for the whole program; threads that
// meet the same new cells at the same moment, in different orders, one of
// them learning a picture's colours ahead, must each get the nearest
// entries.
TEST(HalftonePalette, ThreadsMeetingNewCellsAtOnceAllGetTheNearestEntries)
{
    // 51 values a channel give 132651 colours.
    std::vector<QRgb> colours;
    for (int r = 1; r < 256; r += 5)
        for (int g = 2; g < 256; g += 5)
            for (int b = 3; b < 256; b += 5)
                colours.push_back(qRgb(r, g, b));
    // Worked out before any thread starts, so the threads only read it and need no lock.
    std::vector<int> expected;
    for (const QRgb c : colours)
        expected.push_back(bruteForceNearest(c));
    // The colours backwards, a row of a picture each 64.
    QImage picture(64, int(colours.size() + 63) / 64, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, and the colours do not fill the last row: 132651 = 2072
    // * 64 + 43, which leaves 21 pixels black.
    picture.fill(Qt::black);
    for (std::size_t i = 0; i < colours.size(); ++i)
        picture.setPixel(int(i % 64), int(i / 64), colours[colours.size() - 1 - i]);

    constexpr int Threads = 8;
    // Start gate: each thread counts itself down and then spins until the count is 0, so that all
    // begin their lookups at nearly the same moment.
    std::atomic<int> waiting{Threads};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // Made before the countdown, so that the time to construct it does not spread the
            // start.
            const HalftoneMatcher matcher;
            --waiting;
            while (waiting.load() > 0) {
            }
            if (t == Threads - 1)
                HalftonePalette::instance().learnColoursOf(picture);
            // Each thread walks the colours from another place, half of
            // them backwards, so that they meet cells both first and late.
            const std::size_t n = colours.size();
            for (std::size_t k = 0; k < n; ++k) {
                // Odd threads walk back from the last colour. Even ones walk forward from t * n /
                // 8, thread 2 from index 33162, and the remainder wraps them round to the start.
                // Every thread thus looks up all n colours once.
                const std::size_t i = (t % 2 ? n - 1 - k : k + std::size_t(t) * n / Threads) % n;
                if (matcher.nearestIndex(colours[i]) != expected[i])
                    ++wrong;
            }
        });
    // All threads must end before the count is read, and before the locals they hold by reference
    // go away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StripImage, EightBitTakesTheNearestPaletteColourTwentyFourBitKeepsPixels)
{
    QImage rgb(3, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(0x80, 0x80, 0x80));
    rgb.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFF));
    rgb.setPixel(2, 0, qRgb(0x12, 0x9A, 0xF1));

    // The second argument picks the format: 0 gives 8 bits with the palette, 1 gives 24 bits.
    const StripImage eight = StripImage::fromRgb(rgb, 0);
    EXPECT_EQ(eight.bitsPerPixel(), 8);
    EXPECT_EQ(eight.pixels().format(), QImage::Format_Indexed8);
    EXPECT_EQ(eight.pixels().colorTable(), HalftonePalette::instance().colorTable());
    EXPECT_EQ(eight.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(eight.pixel(1, 0), qRgb(0xFF, 0xFF, 0xFF));
    // Compared by index against the plain search, so a tie settled differently would show as well.
    EXPECT_EQ(eight.pixels().pixelIndex(2, 0), bruteForceNearest(qRgb(0x12, 0x9A, 0xF1)));

    const StripImage full = StripImage::fromRgb(rgb, 1);
    EXPECT_EQ(full.bitsPerPixel(), 24);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(full.pixel(x, 0), rgb.pixel(x, 0));
}

// A picture large enough to be turned into palette indices in bands on
// several cores: every pixel the palette's nearest, whatever band it fell
// in; the stride's padding plays no part.
TEST(StripImage, EightBitPicturesInBandsTakeThePalettesNearestEverywhere)
{
    // An odd width, so each row of 8-bit indices is padded from 1001 to 1004 bytes; code that took
    // the rows as contiguous would drift by 3 pixels a row.
    const int width = 1001, height = 700;
    // With a single core there is one band at most, and the check that the work is really split
    // cannot hold.
    if (RowBands::offeredCores() > 1) {
        ASSERT_GT(RowBands(0, height, width).count(), 1);
    }
    QImage rgb(width, height, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps without undefined behaviour, so the picture is the same on
            // every run. The shift below takes the upper 24 bits, as the low bits of such a
            // generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            // Runs of one colour beside single pixels, as in a picture with ground and objects.
            rgb.setPixel(x, y, x % 50 < 20 ? qRgb(y % 256, 90, 200) : QRgb(state >> 8));
        }
    const StripImage eight = StripImage::fromRgb(rgb, 0);
    const HalftonePalette &palette = HalftonePalette::instance();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(eight.pixels().pixelIndex(x, y), palette.nearestIndex(rgb.pixel(x, y))) << x << "," << y;
}

// Bands cover their rows once each, one band a core at the most, none for
// a picture too small to gain; what a band throws reaches the caller after
// all bands have ended.
TEST(RowBands, CoverEveryRowOnceAndPassOnWhatABandThrows)
{
    // Rows run from top up to but not including bottom; cores 0 asks for as many as are offered.
    struct Case {
        int top, bottom;
        std::int64_t width;
        int cores;
        int bands;
    };
    // A single row already holds enough pixels for four bands, so in the wide cases only the cores
    // or the rows limit the count.
    const std::int64_t wide = 4 * RowBands::LeastPixelsABand;
    // Ten-pixel rows stay in one band despite 8 cores; 7 rows on 16 cores give 7 bands; an empty
    // range still counts as one band.
    for (const Case c : {Case{0, 100, 10, 8, 1}, Case{5, 1005, wide, 1, 1}, Case{5, 1005, wide, 3, 3},
                         Case{0, 7, wide, 16, 7}, Case{10, 10, wide, 4, 1}, Case{0, 1000, wide, 0,
                         std::min(RowBands::offeredCores(), 1000)}}) {
        const RowBands bands(c.top, c.bottom, c.width, c.cores);
        EXPECT_EQ(bands.count(), c.bands) << c.top << "-" << c.bottom << " on " << c.cores;
        // One place more than the rows need, so a band that runs on into row bottom is counted and
        // caught instead of writing past the end.
        std::vector<std::atomic<int>> seen(std::size_t(c.bottom + 1));
        std::atomic<int> calls{0};
        bands.run([&](int band, int top, int bottom) {
            EXPECT_LT(band, bands.count());
            ++calls;
            for (int y = top; y < bottom; ++y)
                ++seen[std::size_t(y)];
        });
        // Holds for the empty range too: its one band is called, with no rows to visit.
        EXPECT_EQ(calls, bands.count());
        for (int y = 0; y <= c.bottom; ++y)
            ASSERT_EQ(seen[std::size_t(y)], y >= c.top && y < c.bottom ? 1 : 0) << y;
    }
    std::atomic<int> ended{0};
    const RowBands four(0, 400, wide, 4);
    EXPECT_THROW(four.run([&](int band, int, int) {
        if (band == 2)
            throw std::runtime_error("band 2 fails");
        // The other bands finish well after band 2 has thrown. If run() passed the exception on at
        // once, ended would still be below 3 at the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ended;
    }),
                 std::runtime_error);
    EXPECT_EQ(ended, 3);
}

TEST(BmpFile, EightBitHeaderPaletteAndPaddedBottomUpRows)
{
    const StripImage image = StripImage::fromRgb(distinctPixels(5, 3), 0);
    const QByteArray b = encodeBmp(image);

    const int stride = 8;  // 5 bytes padded to 4-byte multiple
    // File header, info header and 256 palette entries of 4 bytes: 1078, where the pixels begin.
    // With three rows of 8 bytes the file has 1102 bytes.
    const int offBits = 14 + 40 + 256 * 4;
    ASSERT_EQ(b.size(), offBits + stride * 3);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(u32At(b, 2), std::uint32_t(b.size()));
    EXPECT_EQ(u32At(b, 10), std::uint32_t(offBits));
    EXPECT_EQ(u32At(b, 14), 40u);
    EXPECT_EQ(u32At(b, 18), 5u);
    EXPECT_EQ(u32At(b, 22), 3u);  // positive height: bottom-up
    EXPECT_EQ(u16At(b, 26), 1u);
    EXPECT_EQ(u16At(b, 28), 8u);
    EXPECT_EQ(u32At(b, 30), 0u);
    EXPECT_EQ(u32At(b, 34), std::uint32_t(stride * 3));
    EXPECT_EQ(u32At(b, 46), 256u);

    const HalftonePalette &palette = HalftonePalette::instance();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = palette.color(i);
        ASSERT_EQ(std::uint8_t(b[54 + 4 * i]), qBlue(c)) << i;
        ASSERT_EQ(std::uint8_t(b[54 + 4 * i + 1]), qGreen(c)) << i;
        ASSERT_EQ(std::uint8_t(b[54 + 4 * i + 2]), qRed(c)) << i;
        ASSERT_EQ(std::uint8_t(b[54 + 4 * i + 3]), 0) << i;
    }
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
        // Rows are stored from the bottom up, so file row 0 is picture row 2.
        const int y = 2 - fileRow;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(std::uint8_t(b[offBits + fileRow * stride + x]), image.pixels().pixelIndex(x, y));
        // Bytes 5 to 7 of each row must be zero, not leftovers from memory, so that equal images
        // give equal files.
        for (int pad = 5; pad < stride; ++pad)
            EXPECT_EQ(b[offBits + fileRow * stride + pad], '\0');
    }
}

TEST(BmpFile, TwentyFourBitHasNoPaletteAndBlueGreenRedRows)
{
    const StripImage image = StripImage::fromRgb(distinctPixels(5, 2), 1);
    const QByteArray b = encodeBmp(image);

    const int stride = 16;  // 15 bytes padded
    ASSERT_EQ(b.size(), 54 + stride * 2);
    EXPECT_EQ(u32At(b, 10), 54u);
    EXPECT_EQ(u16At(b, 28), 24u);
    EXPECT_EQ(u32At(b, 46), 0u);
    for (int fileRow = 0; fileRow < 2; ++fileRow)
        for (int x = 0; x < 5; ++x) {
            const QRgb c = image.pixel(x, 1 - fileRow);
            // No palette follows the headers, so pixels start at 54. Pixel 2 of the second file
            // row lies at 54 + 16 + 6 = 76.
            const int at = 54 + fileRow * stride + 3 * x;
            EXPECT_EQ(std::uint8_t(b[at]), qBlue(c));
            EXPECT_EQ(std::uint8_t(b[at + 1]), qGreen(c));
            EXPECT_EQ(std::uint8_t(b[at + 2]), qRed(c));
        }
    EXPECT_EQ(b[54 + 15], '\0');
}

TEST(BmpFile, RoundTripKeepsEveryPixelForAllRowPaddings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int pixelFormat : {0, 1})
        for (int width = 1; width <= 5; ++width) {
            const StripImage written = StripImage::fromRgb(distinctPixels(width, 4), pixelFormat);
            const QString path = dir.filePath(QStringLiteral("round.bmp"));
            saveBmpFile(written, path);
            const StripImage read = loadBmpFile(path);
            ASSERT_EQ(read.bitsPerPixel(), written.bitsPerPixel());
            ASSERT_EQ(read.pixels().size(), written.pixels().size());
            if (pixelFormat == 0) {
                EXPECT_EQ(read.pixels().colorTable(), written.pixels().colorTable());
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(read.pixel(x, y), written.pixel(x, y))
                        << "format " << pixelFormat << " width " << width << " at " << x << "," << y;
        }
}

TEST(BmpFile, SaveReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serie.BMP"));
    // The two images differ in size and depth, so anything kept from the first would show when the
    // file is read.
    saveBmpFile(StripImage::fromRgb(distinctPixels(9, 9), 1), path);
    saveBmpFile(StripImage::fromRgb(distinctPixels(2, 3), 0), path);
    const StripImage read = loadBmpFile(path);
    EXPECT_EQ(read.width(), 2);
    EXPECT_EQ(read.height(), 3);
    // One entry means that the save left no second file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("serie.BMP")});
}

TEST(BmpFile, UncreatableFileRaisesItsNameAndTheSystemsReason)
{
    QTemporaryDir dir;
    // The parent folders do not exist, so the save fails on creating the file and must not make
    // the folders itself.
    const QString path = dir.filePath(QStringLiteral("missing/folder/serie.BMP"));
    try {
        saveBmpFile(StripImage::fromRgb(distinctPixels(2, 2), 0), path);
        FAIL() << "no error raised";
    } catch (const FileWriteError &e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_EQ(e.reason(), FileWriteError::Reason::CannotCreate);
        EXPECT_FALSE(e.systemReason().isEmpty());
    }
}

TEST(BmpFile, FailedWriteLeavesTheExistingFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serie.BMP"));
    saveBmpFile(StripImage::fromRgb(distinctPixels(4, 4), 1), path);
    const QByteArray before = readAll(path);
    {
        // The new image needs 54 + 300 * 900 = 270054 bytes, far over the limit, while the 102
        // bytes already on disk stay below it. The inner block ends the limit's life before the
        // file is read back.
        FileSizeLimit limit(4096);
        EXPECT_THROW(saveBmpFile(StripImage::fromRgb(distinctPixels(300, 300), 1), path), FileWriteError);
    }
    EXPECT_EQ(readAll(path), before);
    // Hidden files are listed too, so a partly written temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("serie.BMP")});
}

TEST(BmpFile, ReaderRefusesWhatIsNoBmpOrIsCutShort)
{
    EXPECT_THROW(decodeBmp(QByteArray("GIF89a")), BmpReadError);
    QByteArray cut = encodeBmp(StripImage::fromRgb(distinctPixels(5, 5), 1));
    // The whole file has 134 bytes. Losing 3 leaves the headers intact and cuts only the last row,
    // so the reader has to compare the length with what the headers promise.
    cut.chop(3);
    EXPECT_THROW(decodeBmp(cut), BmpReadError);
}
