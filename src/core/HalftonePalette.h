#pragma once

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace strobilo {

// The fixed 256-colour table of 8-bit strip images: the twenty static
// system colours (ten at each end), a 6 x 6 x 6 colour cube and a grey
// ramp filling the rest. Every machine gets the same table, so an 8-bit
// image looks the same wherever it was made.
class HalftonePalette {
public:
    static constexpr int Size = 256;

    static const HalftonePalette &instance();

    QRgb color(int index) const { return colors_[static_cast<std::size_t>(index)]; }
    QList<QRgb> colorTable() const;

    // The entry closest to rgb in plain RGB distance; among equally close
    // entries the lowest index, so the answer never depends on the order
    // of lookups.
    std::uint8_t nearestIndex(QRgb rgb) const;

private:
    HalftonePalette();
    void buildCandidateCells();

    std::array<QRgb, Size> colors_{};
    // RGB space cut into cubes of CellSide^3; each cell lists the only
    // entries that can be nearest to some colour inside it, so a lookup
    // compares a handful of entries instead of 256.
    static constexpr int CellBits = 3;
    static constexpr int CellsPerAxis = 256 >> CellBits;
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint8_t> cellCandidates_;
};

}  // namespace strobilo
