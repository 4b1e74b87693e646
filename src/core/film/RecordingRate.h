#pragma once

#include <QString>

#include <optional>

namespace strobilo {

// The recording rates a user may give, in frames per second.
inline constexpr double LowestRecordingRate = 1.0;
inline constexpr double HighestRecordingRate = 100'000.0;

// A recording rate as typed: a number with a decimal comma or point
// (whatever the locale), kept to three decimals; nothing when the text is
// no such number or the rate lies outside LowestRecordingRate to
// HighestRecordingRate.
std::optional<double> parseRecordingRate(const QString &text);

}  // namespace strobilo
