// Work side by side: bands of rows on kept threads each run once, also when
// bands that run on those threads start bands of their own, more than there
// are threads; what a part or band throws comes out after all have ended.

#include "core/RowBands.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace strobilo;

namespace {

// Bands of one row each.
RowBands rowsAsBands(int rows)
{
    return RowBands(0, rows, RowBands::LeastPixelsABand, rows);
}

TEST(SideBySide, EveryBandRunsOnceThoughBandsStartMoreBandsThanThereAreThreads)
{
    const int outer = 3 * std::max(1, QThread::idealThreadCount());
    constexpr int Inner = 4;
    ASSERT_EQ(rowsAsBands(outer).count(), outer);
    std::vector<std::atomic<int>> runs(std::size_t(outer * Inner));
    for (int round = 0; round < 3; ++round)
        rowsAsBands(outer).run([&](int, int top, int bottom) {
            for (int row = top; row < bottom; ++row)
                rowsAsBands(Inner).run([&](int, int innerTop, int innerBottom) {
                    for (int inner = innerTop; inner < innerBottom; ++inner)
                        ++runs[std::size_t(row * Inner + inner)];
                });
        });
    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 3) << "row " << i / Inner << "." << i % Inner;
}

// Rows dealt out in turns reach every row once, each turn within the rows
// and no longer than asked, a band's turns count() turns apart.
TEST(SideBySide, RowsInTurnsReachEveryRowOnce)
{
    struct Case {
        int top, bottom, rowsInTurn, cores;
    };
    for (const Case c : {Case{0, 100, 8, 4}, Case{5, 6, 8, 4}, Case{3, 50, 1, 3}, Case{10, 37, 8, 1}, Case{0, 64, 64, 4}}) {
        const RowBands bands(c.top, c.bottom, RowBands::LeastPixelsABand, c.cores);
        std::vector<std::atomic<int>> reached(std::size_t(c.bottom));
        std::vector<std::atomic<int>> lastTop(std::size_t(bands.count()));
        for (std::atomic<int> &top : lastTop)
            top = -1;
        std::atomic<bool> inOrder = true;
        bands.runInTurns(c.rowsInTurn, [&](int band, int top, int bottom) {
            ASSERT_LT(top, bottom);
            ASSERT_LE(bottom - top, c.rowsInTurn);
            const int before = lastTop[std::size_t(band)].exchange(top);
            if (before >= 0 && top - before != bands.count() * c.rowsInTurn)
                inOrder = false;
            for (int row = top; row < bottom; ++row)
                ++reached[std::size_t(row)];
        });
        EXPECT_TRUE(inOrder) << c.top << ".." << c.bottom;
        for (int row = 0; row < c.bottom; ++row)
            ASSERT_EQ(reached[std::size_t(row)].load(), row >= c.top ? 1 : 0) << "row " << row;
    }
}

TEST(SideBySide, WhatAPartOrBandThrowsComesOutAfterAllHaveEnded)
{
    constexpr int parts = 6;
    for (const int failing : {0, 1, parts - 1})
        for (const bool bands : {false, true}) {
            std::atomic<int> ended = 0;
            int endedWhenThrown = -1;
            const auto work = [&](int part) {
                if (part == failing)
                    throw std::runtime_error("part failed");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            };
            try {
                if (bands)
                    rowsAsBands(parts).run([&](int band, int, int) { work(band); });
                else
                    runSideBySide(parts, work);
            } catch (const std::runtime_error &) {
                endedWhenThrown = ended.load();
            }
            EXPECT_EQ(endedWhenThrown, parts - 1) << "failing part " << failing << (bands ? " of bands" : "");
        }
}

}  // namespace
