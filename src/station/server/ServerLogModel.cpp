/*
 * Keeps the log entries in a case-insensitively sorted list, tells attached views about each
 * insertion, and gives the display and tooltip roles each entry without its trailing line ends.
 */
#include "ServerLogModel.h"

#include <algorithm>

ServerLogModel::ServerLogModel(QObject* parent) : QAbstractListModel(parent) {}

int ServerLogModel::add(const QString& entry)
{
    // upper_bound finds the first entry that sorts after the new one, so "06:x" added after "06:X"
    // goes below it.
    const auto at = std::upper_bound(lines.begin(), lines.end(), entry, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const int row = static_cast<int>(at - lines.begin());
    beginInsertRows({}, row, row);
    lines.insert(row, entry);
    endInsertRows();
    return row;
}

int ServerLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines.size());
}

QVariant ServerLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= lines.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    QString text = lines.at(index.row());
    // The stored text keeps its line ends: "05:DB-name?\n" is shown as "05:DB-name?".
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}
