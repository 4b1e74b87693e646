#pragma once

#include <cstdint>

namespace strobilo {

// What a run makes: the values of LayoutSettings::orientation.
enum LayoutOrientation : std::int32_t {
    HorizontalStrips = 0,  // the excerpts one below the other
    VerticalStrips = 1,    // the excerpts side by side
    ImageSeries = 2,       // one picture file per frame
    OverlayPicture = 3,    // the moving object at each moment on one still background
};

// The layout values. The document holds the committed copy, the layout
// dialog a working copy; the two are only ever exchanged whole.
struct LayoutSettings {
    std::int32_t orientation;   // a LayoutOrientation
    std::int32_t sequence;      // 0 first strip top/left, 1 bottom/right
    std::int32_t stampSide;     // 0 label band left/top, 1 right/bottom
    std::int32_t pattern;       // bit 0 horizontal lines, bit 1 vertical lines
    std::int32_t pixelFormat;   // 0 8 bits per pixel (halftone palette), 1 24 bits per pixel
    std::int32_t backColor;     // 0x00BBGGRR
    std::int32_t lineSpacing;   // pixels, 3..50
    std::int32_t stripGap;      // pixels, 1..25
    std::int32_t timeLapse;     // frames, 1 or more (the layout dialog offers 1..100)
    std::int32_t labelWidth;    // thickness of the label band, measured by the preview
    std::int32_t labelHeight;   // label extent across its strip, measured by the preview
    // Of the overlay: the colour distance above which a pixel belongs to the
    // moving object, 0 for the one the film's noise gives.
    std::int32_t threshold = 0;
    std::int32_t scaleBar = 0;         // 1: strips and overlay carry a scale bar when the film has a scale
    std::int32_t positionCrosses = 0;  // 1: the overlay marks each measured position with a cross

    friend bool operator==(const LayoutSettings &, const LayoutSettings &) = default;
};

// Ranges the layout dialog enforces; every reader may rely on them, except
// on the time lapse's upper end: strobilo-batch takes any time lapse.
struct SettingRange {
    std::int32_t min;
    std::int32_t max;
};
inline constexpr SettingRange LineSpacingRange{3, 50};
inline constexpr SettingRange StripGapRange{1, 25};
inline constexpr SettingRange TimeLapseRange{1, 100};
// The overlay's threshold set by hand; a colour distance runs up to 765.
inline constexpr SettingRange ThresholdRange{1, 765};

// Fields 1 to 9 at their defaults, label sizes 0, the automatic threshold,
// nothing drawn in.
constexpr LayoutSettings defaultLayoutSettings()
{
    return LayoutSettings{
        .orientation = 0,
        .sequence = 0,
        .stampSide = 0,
        .pattern = 3,
        .pixelFormat = 0,
        .backColor = 0x00FFFFFF,
        .lineSpacing = 10,
        .stripGap = 3,
        .timeLapse = 1,
        .labelWidth = 0,
        .labelHeight = 0,
    };
}

}  // namespace strobilo
