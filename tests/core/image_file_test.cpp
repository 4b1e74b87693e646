// Image files in the format their name asks for: PNG holding exactly the
// pixels the BMP holds, for both pixel formats.

#include "FileSizeLimit.h"

#include "core/image/BmpFile.h"
#include "core/image/ImageFile.h"
#include "core/image/StripImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>

using namespace strobilo;

namespace {

// Each channel runs by its own rule, so pixel (1, 1) is (37, 53, 40). Since 37 is odd, red does
// not repeat within 256 columns, and a shifted or swapped column shows up in a comparison.
QImage colourfulPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(37 * x % 256, 53 * y % 256, (x * 11 + y * 29) % 256));
    return image;
}

// Pixels no compression can shrink much.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 2^32, which is the generator's modulus; with the fixed
            // start value every run gets the same noise.
            state = state * 1664525u + 1013904223u;
            // The lowest bits of such a generator repeat after a few steps and would compress
            // well, so the shift drops them and keeps 24 bits for the colour.
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a check of its first bytes fails instead of
    // the read itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ImageFile, TheNamesExtensionChoosesTheFormat)
{
    // Only the last extension counts, in either case. A bare "png" has no extension, and an
    // unknown one such as .jpg falls back to BMP.
    const struct {
        const char *name;
        ImageFileFormat format;
    } cases[] = {
        {"strip.png", ImageFileFormat::Png}, {"dir/STRIP.PNG", ImageFileFormat::Png},
        {"strip.Png", ImageFileFormat::Png}, {"strip.bmp", ImageFileFormat::Bmp},
        {"strip", ImageFileFormat::Bmp},     {"png", ImageFileFormat::Bmp},
        {"strip.png.bmp", ImageFileFormat::Bmp}, {"strip.jpg", ImageFileFormat::Bmp},
    };
    for (const auto &c : cases)
        EXPECT_EQ(imageFileFormatFor(QString::fromUtf8(c.name)), c.format) << c.name;
}

TEST(ImageFile, PngHoldsTheBmpsPixelsAsPaletteOrRgb)
{
    QTemporaryDir dir;
    // A single pixel, a small picture, and noise whose compressed data
    // spans several chunks.
    const QImage pictures[] = {colourfulPicture(1, 1), colourfulPicture(67, 23), noise(700, 400)};
    for (const QImage &picture : pictures) {
        for (const int pixelFormat : {0, 1}) {
            const StripImage image = StripImage::fromRgb(picture, pixelFormat);
            const QString bmp = dir.filePath(QStringLiteral("strip.bmp"));
            const QString png = dir.filePath(QStringLiteral("strip.PNG"));
            saveImageFile(image, bmp);
            saveImageFile(image, png);

            // The BMP read back is the reference, not the source picture: a palette of 8-bit
            // indices holds at most 256 colours, while the 67 x 23 picture has 1541 pixels, so
            // format 0 may change colours.
            const StripImage fromBmp = loadBmpFile(bmp);
            const QByteArray pngBytes = fileBytes(png);
            // Stops before a short or missing file is indexed. The signature takes 8 bytes, the
            // first chunk's length and type 8, width and height 8, which puts the bit depth at
            // byte 24 and the colour type at 25.
            ASSERT_TRUE(pngBytes.startsWith("\x89PNG\r\n\x1a\n"));
            // The IHDR's colour type: 3 a palette, 2 RGB; 8 bits a sample.
            EXPECT_EQ(int(pngBytes[24]), 8);
            EXPECT_EQ(int(pngBytes[25]), pixelFormat == 0 ? 3 : 2);

            QImageReader reader(png);
            const QImage fromPng = reader.read();
            ASSERT_FALSE(fromPng.isNull()) << qPrintable(reader.errorString());
            ASSERT_EQ(fromPng.size(), fromBmp.pixels().size());
            if (pixelFormat == 0) {
                ASSERT_EQ(fromPng.format(), QImage::Format_Indexed8);
                EXPECT_EQ(fromPng.colorTable(), fromBmp.pixels().colorTable());
            }
            for (int y = 0; y < fromPng.height(); ++y)
                for (int x = 0; x < fromPng.width(); ++x) {
                    ASSERT_EQ(fromPng.pixel(x, y), fromBmp.pixels().pixel(x, y))
                        << picture.width() << " x " << picture.height() << ", format " << pixelFormat << " at " << x
                        << "," << y;
                    // Two palette entries can hold the same colour, so equal colours alone would
                    // not prove equal indices.
                    if (pixelFormat == 0) {
                        ASSERT_EQ(fromPng.pixelIndex(x, y), fromBmp.pixels().pixelIndex(x, y));
                    }
                }
        }
    }
}

TEST(ImageFile, AFailedPngWriteLeavesTheExistingFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strip.png"));
    saveImageFile(StripImage::fromRgb(colourfulPicture(4, 4), 1), path);
    const QByteArray before = fileBytes(path);
    {
        // The limit holds for the whole process, so it starts after the small file is saved and
        // ends with this block. 300 x 300 noise pixels are about 270000 bytes of RGB, far over
        // 4096 even when compressed, so the write breaks off part-way.
        strobilo::testing::FileSizeLimit limit(4096);
        EXPECT_THROW(saveImageFile(StripImage::fromRgb(noise(300, 300), 1), path), FileWriteError);
    }
    EXPECT_EQ(fileBytes(path), before);
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // noticed whatever its name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("strip.png")});
}

}  // namespace

TEST(ImageFile, BmpAndPngRecordTheSameResolutionNinetySixDpiUnlessSet)
{
    // PNG stores its numbers with the high byte first, BMP with the low byte first. The cast to
    // uint8_t matters where char is signed: 3780 is 0x0EC4, and 0xC4 would otherwise widen to a
    // negative number and set all the upper bits.
    const auto bigEndian = [](const QByteArray &b, qsizetype at) {
        return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16
               | std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
    };
    const auto littleEndian = [](const QByteArray &b, qsizetype at) {
        return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8
               | std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
    };
    // Pixels per metre: inches per metre 39.3701 times the resolution, rounded.
    const struct {
        // Without a setting, 96 x 39.3701 = 3779.5 gives 3780. 150 gives 5905.5 and so 5906, which
        // cutting off the fraction would miss.
        std::optional<double> dotsPerInch;
        std::uint32_t perMetre;
    } cases[] = {{std::nullopt, 3780}, {150.0, 5906}, {300.0, 11811}};
    QTemporaryDir dir;
    for (const auto &c : cases)
        for (const int pixelFormat : {0, 1}) {
            StripImage image = StripImage::fromRgb(colourfulPicture(9, 4), pixelFormat);
            if (c.dotsPerInch)
                image.setDotsPerInch(*c.dotsPerInch);
            const QString bmp = dir.filePath(QStringLiteral("picture.bmp"));
            const QString png = dir.filePath(QStringLiteral("picture.png"));
            saveImageFile(image, bmp);
            saveImageFile(image, png);

            const QByteArray bmpBytes = fileBytes(bmp);
            // The file header takes 14 bytes, and the horizontal resolution lies 24 bytes into the
            // info header after it, hence 38; the vertical one follows at 42.
            EXPECT_EQ(littleEndian(bmpBytes, 38), c.perMetre);
            EXPECT_EQ(littleEndian(bmpBytes, 42), c.perMetre);
            const QByteArray pngBytes = fileBytes(png);
            // The offsets below count from the chunk's name: 4 letters, then 4 bytes across, 4
            // bytes down and 1 byte for the unit. A missing chunk gives -1 and ends the test
            // before they are used.
            const qsizetype phys = pngBytes.indexOf("pHYs");
            ASSERT_GT(phys, 0) << "no pHYs chunk";
            EXPECT_EQ(bigEndian(pngBytes, phys + 4), c.perMetre);
            EXPECT_EQ(bigEndian(pngBytes, phys + 8), c.perMetre);
            EXPECT_EQ(int(pngBytes[phys + 12]), 1);  // unit: the metre
        }
}
