#pragma once

#include <QImage>

#include <cstdint>

namespace strobilo {

// The resolution a picture records until one is asked for: a common
// screen's, so a viewer shows it pixel for pixel.
inline constexpr double DefaultDotsPerInch = 96.0;

// Pixels per metre, as BMP and PNG headers keep a resolution.
std::int32_t dotsPerMetre(double dotsPerInch);

// A finished picture in one of the two file pixel formats: 8 bits per
// pixel with a 256-entry colour table, or 24 bits per pixel. This is what
// the result window shows and what a BMP file holds.
class StripImage {
public:
    StripImage() = default;

    // Converts an RGB picture into the format of the layout's PixelFormat:
    // 0 gives 8 bits per pixel with the halftone palette, every pixel taking
    // the nearest palette colour (no dithering); 1 gives 24 bits per pixel.
    static StripImage fromRgb(const QImage &rgb, std::int32_t pixelFormat);

    // Takes an image that already is Format_Indexed8 with 256 colours or
    // Format_RGB888; anything else gives a null StripImage.
    static StripImage fromFormatted(QImage image);

    bool isNull() const { return pixels_.isNull(); }
    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    int bitsPerPixel() const { return pixels_.format() == QImage::Format_Indexed8 ? 8 : 24; }

    const QImage &pixels() const { return pixels_; }
    QRgb pixel(int x, int y) const { return pixels_.pixel(x, y); }

    // The resolution its files record; DefaultDotsPerInch until set.
    std::int32_t dotsPerMetre() const { return pixels_.dotsPerMeterX(); }
    void setDotsPerInch(double dotsPerInch);

private:
    explicit StripImage(QImage pixels);

    QImage pixels_;
};

}  // namespace strobilo
