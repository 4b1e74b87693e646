// Lengths in metres as a user types them and as the picture labels them.

#include "core/measure/LengthText.h"

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

TEST(LengthText, EitherDecimalSeparatorAndOnlyLengthsAboveZero)
{
    // Spaces around the number and a trailing "m" are accepted, but a unit without a number is
    // not. Group separators and exponents are refused, so "1.000,5" yields nothing rather than a
    // guess between 1 and 1000.5.
    const struct {
        const char *typed;
        std::optional<double> metres;
    } cases[] = {
        {"2,0", 2.0},          {"2.0", 2.0},          {" 1,25 ", 1.25},      {"0,5", 0.5},
        {",5", 0.5},           {"3", 3.0},            {"2,5 m", 2.5},        {"1500", 1500.0},
        {"0", std::nullopt},   {"0,000", std::nullopt}, {"-2", std::nullopt}, {"", std::nullopt},
        {",", std::nullopt},   {"zwei", std::nullopt}, {"1.000,5", std::nullopt}, {"1e3", std::nullopt},
        {"m", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> metres = parseMetres(QString::fromUtf8(c.typed));
        // Refusals must agree first; after that, a parsed value guarantees an expected one to
        // compare with.
        ASSERT_EQ(metres.has_value(), c.metres.has_value()) << c.typed;
        if (metres) {
            EXPECT_DOUBLE_EQ(*metres, *c.metres) << c.typed;
        }
    }
}

TEST(LengthText, LabelsWithTwoDecimalsAndTheGermanComma)
{
    EXPECT_EQ(metresText(2.0), QStringLiteral("2,00 m"));
    // 0.126 becomes 0,13, so the text is rounded, not cut off.
    EXPECT_EQ(metresText(0.126), QStringLiteral("0,13 m"));
    EXPECT_EQ(metresText(1500), QStringLiteral("1500,00 m"));
}

}  // namespace
