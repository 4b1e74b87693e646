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
