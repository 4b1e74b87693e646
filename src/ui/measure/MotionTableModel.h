#pragma once

#include "core/measure/Motion.h"
#include "core/measure/MotionTable.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <optional>

namespace strobilo {

// The measured rows as the window's table shows them: German column names
// with units, numbers as MotionTable writes them with the locale's decimal
// separator, and the frames counted from 1 as the main window's position is.
class MotionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MotionTableModel(QObject *parent = nullptr);

    void setRows(const std::vector<MotionRow> &rows, bool withMetres, const QLocale &locale);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The player's position of a row.
    int frameAt(int row) const;
    // The row of a frame, if it has one.
    std::optional<int> rowOf(int frame) const;

    // The header line and one line per row written in style, each line
    // ended by "\n".
    QString text(const TableStyle &style) const;

private:
    QStringList cells(int row, const TableStyle &style) const;

    std::vector<MotionRow> rows_;
    std::optional<MotionTable> table_;
    QStringList header_;
    // How the table shows its numbers.
    TableStyle shown_;
};

}  // namespace strobilo
