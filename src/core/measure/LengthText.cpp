/*
 * Reads typed lengths through a strict pattern and writes lengths in German notation.
 */
#include "core/measure/LengthText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace strobilo {

std::optional<double> parseMetres(const QString &text)
{
    // One separator at most, so "1.000,5" is refused rather than guessed at.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d*)(?:[.,](\\d*))?\\s*m?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    // Both digit groups are optional in the pattern, so a lone "m" or "," matches and has to be
    // refused here.
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    bool ok = false;
    // The added zeros complete a missing side: ",5" becomes "0.50" and "2" becomes "02.0".
    const double metres =
        (QLatin1Char('0') + match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('0')).toDouble(&ok);
    if (!ok || !std::isfinite(metres) || metres <= 0)
        return std::nullopt;
    return metres;
}

QString metresText(double metres)
{
    QLocale german(QLocale::German);
    // Without this 1234.5 would read "1.234,50 m", which parseMetres refuses because of its two
    // separators.
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(metres, 'f', 2) + QStringLiteral(" m");
}

}  // namespace strobilo
