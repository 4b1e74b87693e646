/*
 * Holds the measured rows beside a MotionTable built from them, which supplies the cell texts.
 * setRows replaces rows, table, header and decimal separator together within one model reset, so
 * that views never see them mixed. The display and text() share cells(), so copied and saved
 * tables have the same frame numbers as the screen.
 */
#include "ui/measure/MotionTableModel.h"

namespace strobilo {

namespace {

// Four columns without a scale, eleven with one. The order must match that of the cells
// MotionTable returns, since header and cells are paired by position alone.
QStringList germanHeader(bool withMetres)
{
    QStringList header{QStringLiteral("Bild"), QStringLiteral("t (s)"), QStringLiteral("x (px)"),
                       QStringLiteral("y (px)")};
    if (withMetres)
        header << QStringLiteral("x (m)") << QStringLiteral("y (m)") << QStringLiteral("vx (m/s)")
               << QStringLiteral("vy (m/s)") << QStringLiteral("|v| (m/s)") << QStringLiteral("ax (m/s²)")
               << QStringLiteral("ay (m/s²)");
    return header;
}

}  // namespace

MotionTableModel::MotionTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , header_(germanHeader(false))
{
}

void MotionTableModel::setRows(const std::vector<MotionRow> &rows, bool withMetres, const QLocale &locale)
{
    beginResetModel();
    rows_ = rows;
    table_.emplace(rows, withMetres);
    header_ = germanHeader(withMetres);
    shown_.decimalPoint = locale.decimalPoint().at(0);
    endResetModel();
}

int MotionTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, and a cell has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int MotionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(header_.size());
}

// Needs an earlier setRows, as table_ is empty until then; callers get here only for existing
// rows, and before that there are none. The first cell is overwritten with the frame counted from
// 1, so frame 0 reads 1.
QStringList MotionTableModel::cells(int row, const TableStyle &style) const
{
    QStringList cells = table_->cells(std::size_t(row), style);
    cells[0] = QString::number(rows_[std::size_t(row)].frame + 1);
    return cells;
}

QVariant MotionTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Builds the whole row for one cell; value() gives an empty text for a column the row lacks.
    if (role == Qt::DisplayRole)
        return cells(index.row(), shown_).value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && rows_[std::size_t(index.row())].marked)
        return QStringLiteral("Position von Hand gesetzt");
    return {};
}

QVariant MotionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return header_.value(section);
}

// Returns the frame counted from 0, unlike the number in the first column, and throws
// std::out_of_range for a row that does not exist.
int MotionTableModel::frameAt(int row) const
{
    return rows_.at(std::size_t(row)).frame;
}

std::optional<int> MotionTableModel::rowOf(int frame) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].frame == frame)
            return int(i);
    return std::nullopt;
}

// With no rows the result is the header line alone; two rows give three lines.
QString MotionTableModel::text(const TableStyle &style) const
{
    QString text = header_.join(style.separator) + QLatin1Char('\n');
    for (int row = 0; row < rowCount(); ++row)
        text += cells(row, style).join(style.separator) + QLatin1Char('\n');
    return text;
}

}  // namespace strobilo
