#pragma once

#include "core/measure/Motion.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace strobilo {

// How numbers and cells are written: "," between cells and a decimal point,
// or ";" and a decimal comma as German spreadsheets read them.
struct TableStyle {
    QChar separator = QLatin1Char(',');
    QChar decimalPoint = QLatin1Char('.');

    static TableStyle decimalComma() { return {QLatin1Char(';'), QLatin1Char(',')}; }
};

// The style a spreadsheet of locale reads: where the locale writes a decimal
// comma, the comma cannot part the cells, and they take ";".
TableStyle tableStyleFor(const QLocale &locale);

// The table of rows: a header line of column names (frame, t_s, x_px, y_px,
// and with metres x_m, y_m, vx_m_s, vy_m_s, v_m_s, ax_m_s2, ay_m_s2), then
// one line per row; a cell stays empty where its quantity is missing.
class MotionTable {
public:
    MotionTable(const std::vector<MotionRow> &rows, bool withMetres);

    const QStringList &header() const { return header_; }
    // Each row's cells, written in style.
    QStringList cells(std::size_t row, const TableStyle &style) const;
    std::size_t rowCount() const { return rows_.size(); }

    // Lines ended by "\n", cells parted by the style's separator.
    QString text(const TableStyle &style) const;

private:
    std::vector<MotionRow> rows_;
    QStringList header_;
};

// "a_y: -9.79 +- 0.04 m/s^2": a value with its error, rounded to the
// error's first significant digit.
QString valueWithError(const QString &name, double value, double error, const QString &unit);

// The same rounding as the reader of locale writes it: "a_y = −9,79 ± 0,04
// m/s²" in German, with a true minus sign.
QString localValueWithError(const QLocale &locale, const QString &name, double value, double error,
                            const QString &unit);

// The fits as lines of valueWithError, each fit under a title line.
QStringList fitReport(const MotionFits &fits);

}  // namespace strobilo
