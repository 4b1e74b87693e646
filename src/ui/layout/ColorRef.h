#pragma once

#include <QColor>

#include <cstdint>

namespace strobilo {

// Colours in the layout settings are 0x00BBGGRR: red in the low byte.
inline QColor colorFromColorRef(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

inline std::int32_t colorRefFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return std::int32_t(std::uint32_t(rgb.red()) | (std::uint32_t(rgb.green()) << 8) | (std::uint32_t(rgb.blue()) << 16));
}

}  // namespace strobilo
