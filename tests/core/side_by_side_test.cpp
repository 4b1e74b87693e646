// Work side by side on kept threads: every part runs once, also when parts
// that run on those threads start parts of their own, more than there are
// threads; what a part throws comes out after every part has ended.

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

TEST(SideBySide, EveryPartRunsOnceThoughPartsStartMorePartsThanThereAreThreads)
{
    const int parts = 3 * std::max(1, QThread::idealThreadCount());
    constexpr int Inner = 4;
    std::vector<std::atomic<int>> runs(std::size_t(parts * Inner));
    for (int round = 0; round < 3; ++round)
        runSideBySide(parts, [&](int part) {
            runSideBySide(Inner, [&](int inner) { ++runs[std::size_t(part * Inner + inner)]; });
        });
    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 3) << "part " << i / Inner << "." << i % Inner;
}

TEST(SideBySide, WhatAPartThrowsComesOutAfterEveryPartHasEnded)
{
    for (const int failing : {0, 1, 5}) {
        std::atomic<int> ended = 0;
        int endedWhenThrown = -1;
        try {
            runSideBySide(6, [&](int part) {
                if (part == failing)
                    throw std::runtime_error("part failed");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        } catch (const std::runtime_error &) {
            endedWhenThrown = ended.load();
        }
        EXPECT_EQ(endedWhenThrown, 5) << "failing part " << failing;
    }
}

}  // namespace
