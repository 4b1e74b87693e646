#include "core/image/StripImage.h"

#include "core/RowBands.h"
#include "core/image/HalftonePalette.h"
#include "core/image/ImageLimits.h"

#include <cmath>
#include <stdexcept>

namespace strobilo {

namespace {

QImage toHalftoneIndexed(const QImage &rgb32)
{
    const HalftonePalette &palette = HalftonePalette::instance();
    QImage indexed = requireAllocated(QImage(rgb32.size(), QImage::Format_Indexed8), rgb32.size());
    indexed.setColorTable(palette.colorTable());
    indexed.setDotsPerMeterX(rgb32.dotsPerMeterX());
    indexed.setDotsPerMeterY(rgb32.dotsPerMeterY());
    // Rows written through pointers taken before the bands start:
    // scanLine() would look at the image's sharing from every band.
    const uchar *const in = rgb32.constBits();
    uchar *const out = indexed.bits();
    // The bands share what the palette learns of its cells.
    RowBands(0, rgb32.height(), rgb32.width()).run([&](int, int top, int bottom) {
        HalftoneMatcher matcher;
        for (int y = top; y < bottom; ++y)
            matcher.indexRow(reinterpret_cast<const QRgb *>(in + y * rgb32.bytesPerLine()),
                             out + y * indexed.bytesPerLine(), rgb32.width());
    });
    return indexed;
}

}  // namespace

std::int32_t dotsPerMetre(double dotsPerInch)
{
    // An inch is 0.0254 m, so 96 dots per inch give 3779.53 and are kept as 3780.
    return static_cast<std::int32_t>(std::lround(dotsPerInch / 0.0254));
}

StripImage::StripImage(QImage pixels) : pixels_(std::move(pixels))
{
    // Qt would take the screen's resolution, which differs from machine to
    // machine; a file's bytes should not.
    setDotsPerInch(DefaultDotsPerInch);
}

void StripImage::setDotsPerInch(double dotsPerInch)
{
    if (pixels_.isNull())
        return;
    // The namespace is spelled out because the member dotsPerMetre(), which takes no argument,
    // hides the free function here.
    pixels_.setDotsPerMeterX(strobilo::dotsPerMetre(dotsPerInch));
    pixels_.setDotsPerMeterY(strobilo::dotsPerMetre(dotsPerInch));
}

StripImage StripImage::fromRgb(const QImage &rgb, std::int32_t pixelFormat)
{
    if (pixelFormat != 0 && pixelFormat != 1)
        throw std::invalid_argument("pixel format must be 0 or 1");
    if (rgb.isNull())
        return StripImage();
    if (pixelFormat == 1) {
        return StripImage(requireAllocated(rgb.convertToFormat(QImage::Format_RGB888), rgb.size()));
    }
    if (rgb.format() == QImage::Format_RGB32)
        return StripImage(toHalftoneIndexed(rgb));
    const QImage rgb32 = requireAllocated(rgb.convertToFormat(QImage::Format_RGB32), rgb.size());
    return StripImage(toHalftoneIndexed(rgb32));
}

StripImage StripImage::fromFormatted(QImage image)
{
    // A shorter colour table is refused too. As nothing but these two formats gets through,
    // bitsPerPixel may take everything that is not indexed for 24 bits.
    const bool indexed = image.format() == QImage::Format_Indexed8 && image.colorCount() == 256;
    if (!indexed && image.format() != QImage::Format_RGB888)
        return StripImage();
    return StripImage(std::move(image));
}

}  // namespace strobilo
