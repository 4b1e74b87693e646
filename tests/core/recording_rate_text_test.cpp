// The recording rate as a user types it, under any locale.

#include "core/film/RecordingRate.h"

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

// Rounding to three decimals comes before the range check: 0,9996 becomes 1 and is accepted, as is
// 100000,0004, while 100000,001 stays too large. Outer spaces and a trailing separator are
// allowed; signs, exponents, grouping and a leading separator are not.
TEST(RecordingRateText, EitherDecimalSeparatorThreeDecimalsAndOnlyOneToOneHundredThousand)
{
    const struct {
        const char *typed;
        std::optional<double> rate;
    } cases[] = {
        {"119,88", 119.88},   {"119.88", 119.88},   {" 240 ", 240.0},    {"29,97003", 29.97},
        {"1000,0006", 1000.001}, {"1", 1.0},        {"100000", 100000.0}, {"100000,0004", 100000.0},
        {"0,9996", 1.0},      {"7,", 7.0},
        {"0,5", std::nullopt}, {"0", std::nullopt},  {"100000,001", std::nullopt}, {"250000", std::nullopt},
        {"1.000,5", std::nullopt}, {"-30", std::nullopt}, {"", std::nullopt}, {"dreißig", std::nullopt},
        {"1e3", std::nullopt}, {",5", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> rate = parseRecordingRate(QString::fromUtf8(c.typed));
        // Stops the test on a mismatch, so that both values exist when they are compared below.
        ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.typed;
        if (rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate) << c.typed;
        }
    }
}

}  // namespace
