/*
 * Checks the typed text's form first, then converts, rounds and tests the range.
 */
#include "core/film/RecordingRate.h"

#include <QRegularExpression>

#include <cmath>

namespace strobilo {

std::optional<double> parseRecordingRate(const QString &text)
{
    // One separator at most, so "1.000,5" is refused rather than guessed at.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // The added 0 completes an empty fraction: "240," becomes "240.0".
    const double rate = (match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('0')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Rounding precedes the range test: "0,9996" becomes 1.0 and passes, "0,9994" becomes 0.999
    // and fails.
    const double kept = std::round(rate * 1000.0) / 1000.0;
    if (kept < LowestRecordingRate || kept > HighestRecordingRate)
        return std::nullopt;
    return kept;
}

}  // namespace strobilo
