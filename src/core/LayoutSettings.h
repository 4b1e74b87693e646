#pragma once

#include <cstdint>

namespace strobilo {

// What a run makes: the values of TLayoutSettings::Orientation.
enum LayoutOrientation : std::int32_t {
    HorizontalStrips = 0,  // the excerpts one below the other
    VerticalStrips = 1,    // the excerpts side by side
    ImageSeries = 2,       // one picture file per frame
    OverlayPicture = 3,    // the moving object at each moment on one still background
};

// The eleven layout values. The document holds the committed copy, the
// layout dialog a working copy; the two are only ever exchanged whole.
struct TLayoutSettings {
    std::int32_t Orientation;   // a LayoutOrientation
    std::int32_t Sequence;      // 0 first strip top/left, 1 bottom/right
    std::int32_t StampSide;     // 0 label band left/top, 1 right/bottom
    std::int32_t Pattern;       // bit 0 horizontal lines, bit 1 vertical lines
    std::int32_t PixelFormat;   // 0 8 bits per pixel (halftone palette), 1 24 bits per pixel
    std::int32_t BackColor;     // 0x00BBGGRR
    std::int32_t LineSpacing;   // pixels, 3..50
    std::int32_t StripGap;      // pixels, 1..25
    std::int32_t TimeLapse;     // frames, 1 or more (the layout dialog offers 1..100)
    std::int32_t LabelWidth;    // thickness of the label band, measured by the preview
    std::int32_t LabelHeight;   // label extent across its strip, measured by the preview

    friend bool operator==(const TLayoutSettings &, const TLayoutSettings &) = default;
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

// Fields 1 to 9 at their defaults, label sizes 0.
constexpr TLayoutSettings defaultLayoutSettings()
{
    return TLayoutSettings{
        .Orientation = 0,
        .Sequence = 0,
        .StampSide = 0,
        .Pattern = 3,
        .PixelFormat = 0,
        .BackColor = 0x00FFFFFF,
        .LineSpacing = 10,
        .StripGap = 3,
        .TimeLapse = 1,
        .LabelWidth = 0,
        .LabelHeight = 0,
    };
}

}  // namespace strobilo
