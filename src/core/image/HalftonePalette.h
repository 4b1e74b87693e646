#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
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
    static constexpr int ColoursPerCell = 1 << (3 * CellBits);
    static int cellOf(QRgb rgb)
    {
        return ((qRed(rgb) >> CellBits) * CellsPerAxis + (qGreen(rgb) >> CellBits)) * CellsPerAxis
            + (qBlue(rgb) >> CellBits);
    }
    // Where rgb lies inside its cell: red, green and blue offsets, red highest.
    static int placeInCell(QRgb rgb)
    {
        constexpr int mask = (1 << CellBits) - 1;
        return ((qRed(rgb) & mask) << (2 * CellBits)) | ((qGreen(rgb) & mask) << CellBits) | (qBlue(rgb) & mask);
    }

    // nearestIndex of every colour of a cell, at its placeInCell. Worked
    // out on the first call for the cell, on whichever thread makes it,
    // and kept for the rest of the program, so that pictures, bands and
    // runs share the work.
    const std::uint8_t *cellAnswers(int cell) const
    {
        if (const std::uint8_t *answers = learnt_[static_cast<std::size_t>(cell)].load(std::memory_order_acquire))
            return answers;
        return learnCell(cell);
    }

    // Learns the cells of every colour of a picture (Format_RGB888) ahead
    // of its conversion, so that converting it, or a picture made from it,
    // later costs one lookup a pixel.
    void learnColoursOf(const QImage &rgb888) const;

private:
    HalftonePalette();
    ~HalftonePalette();
    void buildCandidateCells();
    const std::uint8_t *learnCell(int cell) const;

    std::array<QRgb, Size> colors_{};
    // Each cell lists the only entries that can be nearest to some colour
    // inside it, so a lookup compares a handful of entries instead of 256.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint8_t> cellCandidates_;
    // A cell's answers once learnt, null before; the answers are complete
    // before their pointer is published, and the palette owns them.
    std::unique_ptr<std::atomic<const std::uint8_t *>[]> learnt_;
};

// Maps many pixels to the palette through the answers the palette keeps for
// each cell, so a picture costs one table lookup a pixel once its colours are
// known. Gives exactly HalftonePalette::nearestIndex.
class HalftoneMatcher {
public:
    HalftoneMatcher() : palette_(HalftonePalette::instance()) {}

    std::uint8_t nearestIndex(QRgb rgb) const
    {
        return palette_.cellAnswers(HalftonePalette::cellOf(rgb))[HalftonePalette::placeInCell(rgb)];
    }

    // A row of pixels to palette indices. Runs of one colour (the ground,
    // lines, label boxes) cost one lookup.
    void indexRow(const QRgb *in, std::uint8_t *out, int width) const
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
    const HalftonePalette &palette_;
};

}  // namespace strobilo
