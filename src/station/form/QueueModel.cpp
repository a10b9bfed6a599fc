/*
 * Keeps the queue rows in a vector and serves them to Qt views as a flat table of seven columns,
 * where the four text columns alternate with narrow blank gap columns. Every mutator wraps its
 * change in the matching begin/end or dataChanged call, so attached views stay in step with the
 * vector. Header titles and pixel widths both come from one table that the column number indexes.
 */
#include "QueueModel.h"

#include <array>

namespace {

struct ColumnSpec {
    const char* title;
    int width;
};

// Indexed by the Column enum, so the entries must keep its order. The gap columns carry a blank
// title and a width of 10 pixels.
constexpr std::array<ColumnSpec, QueueModel::ColumnCount> kColumns{{
    {"Zeitcode", 120},
    {" ", 10},
    {"BatchNr", 160},
    {" ", 10},
    {"Material ID", 160},
    {" ", 10},
    {"Format", 150},
}};

} // namespace

QueueModel::QueueModel(QObject* parent) : QAbstractTableModel(parent) {}

int QueueModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so no index ever has children.
    return parent.isValid() ? 0 : count();
}

int QueueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const
{
    // checkIndex turns away indices that are out of range, belong to another model or have a
    // parent, so the vector access below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QueueRow& row = rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case TimeCode: return row.timeCode;
        case Batch: return row.batch;
        case MaterialId: return row.materialId;
        case Format: return row.format;
        // Gap columns show an empty string.
        default: return QString();
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // Gives the row's sequence number for any column, so a selected cell can be traced back to its
    // entry.
    case SequenceRole:
        return row.sequenceNo;
    default:
        return {};
    }
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[static_cast<std::size_t>(section)].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags QueueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int QueueModel::columnWidth(int column)
{
    if (column < 0 || column >= ColumnCount)
        return 0;
    return kColumns[static_cast<std::size_t>(column)].width;
}

void QueueModel::append(const QueueRow& row)
{
    const int at = count();
    // Rows always go at the end, so the new row's index equals the old count.
    beginInsertRows({}, at, at);
    rows.push_back(row);
    endInsertRows();
}

bool QueueModel::updateRow(int row, const QueueRow& texts)
{
    if (row < 0 || row >= count())
        return false;
    rows[static_cast<std::size_t>(row)] = texts;
    // The whole row is reported as changed, because any of its texts may differ.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool QueueModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    rows.erase(rows.begin() + row);
    endRemoveRows();
    return true;
}

void QueueModel::clear()
{
    // An empty model skips the reset, which spares views a rebuild that changes nothing.
    if (rows.empty())
        return;
    beginResetModel();
    rows.clear();
    endResetModel();
}

int QueueModel::sequenceAt(int row) const
{
    if (row < 0 || row >= count())
        return 0;
    return rows[static_cast<std::size_t>(row)].sequenceNo;
}

int QueueModel::findSequence(int sequenceNo) const
{
    // Linear scan that returns the first match.
    for (int i = 0; i < count(); ++i)
        if (rows[static_cast<std::size_t>(i)].sequenceNo == sequenceNo)
            return i;
    return -1;
}
