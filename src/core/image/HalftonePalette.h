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

    // RGB space cut into cubes of 8 x 8 x 8 colours.
    static constexpr int CellBits = 3;
    static constexpr int CellsPerAxis = 256 >> CellBits;
    static constexpr int CellCount = CellsPerAxis * CellsPerAxis * CellsPerAxis;
    static int cellOf(QRgb rgb)
    {
        return ((qRed(rgb) >> CellBits) * CellsPerAxis + (qGreen(rgb) >> CellBits)) * CellsPerAxis
            + (qBlue(rgb) >> CellBits);
    }

private:
    HalftonePalette();
    void buildCandidateCells();

    std::array<QRgb, Size> colors_{};
    // Each cell lists the only entries that can be nearest to some colour
    // inside it, so a lookup compares a handful of entries instead of 256.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint8_t> cellCandidates_;
};

// Maps many pixels to the palette: remembers the answers for every colour
// of each cell it has met, so a picture costs one table lookup a pixel
// once its colours are known. Gives exactly HalftonePalette::nearestIndex.
class HalftoneMatcher {
public:
    HalftoneMatcher();

    std::uint8_t nearestIndex(QRgb rgb)
    {
        const int cell = HalftonePalette::cellOf(rgb);
        std::uint32_t slot = cellSlot_[static_cast<std::size_t>(cell)];
        if (slot == NoSlot)
            slot = learnCell(cell);
        const int inner = ((qRed(rgb) & CellMask) << (2 * HalftonePalette::CellBits))
            | ((qGreen(rgb) & CellMask) << HalftonePalette::CellBits) | (qBlue(rgb) & CellMask);
        return answers_[slot + static_cast<std::uint32_t>(inner)];
    }

    // A row of pixels to palette indices. Runs of one colour (the ground,
    // lines, label boxes) cost one lookup.
    void indexRow(const QRgb *in, std::uint8_t *out, int width)
    {
        QRgb last = 0;
        std::uint8_t index = 0;
        for (int x = 0; x < width; ++x) {
            if (x == 0 || in[x] != last) {
                last = in[x];
                index = nearestIndex(last);
            }
            out[x] = index;
        }
    }

private:
    static constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;
    static constexpr int CellMask = (1 << HalftonePalette::CellBits) - 1;
    static constexpr int ColoursPerCell = 1 << (3 * HalftonePalette::CellBits);

    std::uint32_t learnCell(int cell);

    const HalftonePalette &palette_;
    std::vector<std::uint32_t> cellSlot_;
    std::vector<std::uint8_t> answers_;
};

}  // namespace strobilo
