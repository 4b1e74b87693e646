#pragma once

#include <QRect>

#include <cstdint>

namespace strobilo {

// Left, top, right, bottom; right and bottom excluded. Corners are kept as
// given: nothing here orders them.
struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const IntRect &, const IntRect &) = default;
};

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const IntPoint &, const IntPoint &) = default;
};

// The same rectangle with its corners in order: left <= right, top <= bottom.
inline IntRect ordered(const IntRect &r)
{
    return IntRect{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                   r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

// IntRect excludes right and bottom, QRect includes them; these keep the
// off-by-one in one place.
inline QRect toQRect(const IntRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

inline IntRect toIntRect(const QRect &r)
{
    return IntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The excerpt a freshly loaded film starts with: a band 24 pixels high
// across the whole picture, centred vertically.
inline IntRect initialExcerptBand(std::int32_t pictureWidth, std::int32_t pictureHeight)
{
    constexpr std::int32_t halfBand = 12;
    return IntRect{0, pictureHeight / 2 - halfBand, pictureWidth, pictureHeight / 2 + halfBand};
}

}  // namespace strobilo
