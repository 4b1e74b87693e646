/*
 * Writes measured rows and fits as text: the rows as a table with separated cells, the fits as
 * lines of values with their errors. MotionTable settles its columns when it is built, and text()
 * puts the header above what cells() gives for each row. The plain and the localised value formats
 * both round through roundedToError, so they show the same digits. fitReport is built on the plain
 * format.
 */
#include "core/measure/MotionTable.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace strobilo {

namespace {

// QString::number writes a "." whatever the locale, so replacing that one character is enough to
// change the decimal sign.
QString number(double value, int decimals, const TableStyle &style)
{
    QString text = QString::number(value, 'f', decimals);
    if (style.decimalPoint != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), style.decimalPoint);
    return text;
}

}  // namespace

// Keeps its own copy of the rows, so later changes to the caller's vector do not show in the
// table.
MotionTable::MotionTable(const std::vector<MotionRow> &rows, bool withMetres)
    : rows_(rows)
    , header_({QStringLiteral("frame"), QStringLiteral("t_s"), QStringLiteral("x_px"), QStringLiteral("y_px")})
{
    if (withMetres)
        header_ << QStringLiteral("x_m") << QStringLiteral("y_m") << QStringLiteral("vx_m_s") << QStringLiteral("vy_m_s")
                << QStringLiteral("v_m_s") << QStringLiteral("ax_m_s2") << QStringLiteral("ay_m_s2");
}

// The cells must follow the header's order. A row number out of range throws, through at().
QStringList MotionTable::cells(std::size_t index, const TableStyle &style) const
{
    const MotionRow &row = rows_.at(index);
    QStringList cells{QString::number(row.frame), number(row.seconds, 6, style)};
    // Adds two cells even when the quantity is missing, so that the later columns stay under their
    // names.
    const auto pair = [&](const std::optional<QPointF> &p, int decimals) {
        cells << (p ? number(p->x(), decimals, style) : QString()) << (p ? number(p->y(), decimals, style) : QString());
    };
    pair(row.picture, 3);
    // More than the four basic columns means the table was built with metres.
    if (header_.size() > 4) {
        pair(row.metres, 6);
        pair(row.velocity, 5);
        const std::optional<double> speed = row.speed();
        cells << (speed ? number(*speed, 5, style) : QString());
        pair(row.acceleration, 4);
    }
    return cells;
}

QString MotionTable::text(const TableStyle &style) const
{
    QString text = header_.join(style.separator) + QLatin1Char('\n');
    for (std::size_t i = 0; i < rows_.size(); ++i)
        text += cells(i, style).join(style.separator) + QLatin1Char('\n');
    return text;
}

namespace {

// A value and its error rounded to the error's first significant digit.
struct Rounded {
    double value;
    double error;
    int decimals;
};

// An error of 0.0412 gives two decimals, so -9.7934 becomes -9.79 with 0.04. Errors of 1 or more
// are rounded to whole numbers, not to tens: 34.2 stays 34.
Rounded roundedToError(double value, double error)
{
    // The logarithm needs a positive error; with an error of 0 the value is shown to six decimals.
    // The upper limit of nine applies to very small errors.
    const int decimals = error > 0 ? std::clamp(int(-std::floor(std::log10(error))), 0, 9) : 6;
    // Rounding the error to its first digit may carry it up to the next
    // power of ten (0.096 -> 0.1), which then needs a decimal less.
    const double roundedError = std::round(error * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // The small addend keeps a logarithm that falls just below a whole number, as may happen for
    // an exact power of ten, from costing an extra decimal. An error that rounded to 0 keeps the
    // decimals found first.
    const int shown = roundedError > 0 ? std::clamp(int(-std::floor(std::log10(roundedError) + 1e-9)), 0, 9) : decimals;
    const double scale = std::pow(10.0, shown);
    // + 0.0 turns a value rounded to -0 into 0, which shows without a sign.
    return {std::round(value * scale) / scale + 0.0, roundedError, shown};
}

}  // namespace

TableStyle tableStyleFor(const QLocale &locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? TableStyle::decimalComma() : TableStyle{};
}

QString valueWithError(const QString &name, double value, double error, const QString &unit)
{
    const Rounded r = roundedToError(value, error);
    // The arg call with several strings fills all places in one pass, so a "%1" inside a name or
    // unit is not replaced in turn.
    return QStringLiteral("%1: %2 +- %3 %4")
        .arg(name, QString::number(r.value, 'f', r.decimals), QString::number(r.error, 'f', r.decimals), unit);
}

QString localValueWithError(const QLocale &locale, const QString &name, double value, double error,
                            const QString &unit)
{
    QLocale plain = locale;
    // Without this, large values would get the locale's thousands separators.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const Rounded r = roundedToError(value, error);
    // The size is written without a sign so that U+2212 can go in front in place of the locale's
    // own minus. The test uses the rounded value, so one shown as 0 gets no sign.
    QString shown = plain.toString(std::abs(r.value), 'f', r.decimals);
    if (r.value < 0)
        shown.prepend(QChar(0x2212));
    return QStringLiteral("%1 = %2 ± %3 %4").arg(name, shown, plain.toString(r.error, 'f', r.decimals), unit);
}

QStringList fitReport(const MotionFits &fits)
{
    // Fits that are missing leave out their title as well as their values; with no fits the list
    // is empty.
    QStringList lines;
    const auto line = [&](const char *axis, const std::optional<PolynomialFit> &fit) {
        if (!fit)
            return;
        const QString a = QLatin1String(axis);
        lines << QStringLiteral("%1(t) = %1_0 + v_%1*t, %2 positions:").arg(a).arg(fit->points);
        lines << QStringLiteral("  ") + valueWithError(a + QStringLiteral("_0"), fit->coefficients[0], fit->standardErrors[0], QStringLiteral("m"));
        lines << QStringLiteral("  ") + valueWithError(QStringLiteral("v_") + a, fit->coefficients[1], fit->standardErrors[1], QStringLiteral("m/s"));
    };
    const auto parabola = [&](const char *axis, const std::optional<PolynomialFit> &fit) {
        if (!fit)
            return;
        const QString a = QLatin1String(axis);
        lines << QStringLiteral("%1(t) = %1_0 + v_%1_0*t + a_%1/2*t^2, %2 positions:").arg(a).arg(fit->points);
        lines << QStringLiteral("  ") + valueWithError(a + QStringLiteral("_0"), fit->coefficients[0], fit->standardErrors[0], QStringLiteral("m"));
        lines << QStringLiteral("  ") + valueWithError(QStringLiteral("v_%1_0").arg(a), fit->coefficients[1], fit->standardErrors[1], QStringLiteral("m/s"));
        // The fitted coefficient is half the acceleration, so the value and its error are both
        // doubled: -4.895 with 0.02 becomes -9.79 with 0.04.
        lines << QStringLiteral("  ") + valueWithError(QStringLiteral("a_") + a, 2 * fit->coefficients[2], 2 * fit->standardErrors[2], QStringLiteral("m/s^2"));
    };
    line("x", fits.xLine);
    parabola("x", fits.xParabola);
    line("y", fits.yLine);
    parabola("y", fits.yParabola);
    return lines;
}

}  // namespace strobilo
