#pragma once
// The on-screen package queue: one row per open package of the intake list, oldest first.
// Each row carries the entry's sequence number (SequenceRole, also Qt::UserRole).
#include <QAbstractTableModel>
#include <QString>

#include <vector>

struct QueueRow {
    int sequenceNo = 0;
    QString timeCode;    // "Zeitcode": the package code
    QString batch;       // "BatchNr"
    QString materialId;  // "Material ID": article number
    QString format;      // "Format": "%04d x %04d"
    friend bool operator==(const QueueRow&, const QueueRow&) = default;
};

class QueueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeCode = 0, Gap1, Batch, Gap2, MaterialId, Gap3, Format, ColumnCount };
    static constexpr int SequenceRole = Qt::UserRole;

    explicit QueueModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column width in pixels, as the form lays them out.
    static int columnWidth(int column);

    void append(const QueueRow& row);
    // Replaces the texts of row `row` (same sequence number); false when out of range.
    bool updateRow(int row, const QueueRow& texts);
    // Removes row `row`; false when out of range.
    bool removeAt(int row);
    void clear();

    int count() const { return static_cast<int>(rows.size()); }
    const QueueRow& rowAt(int row) const { return rows.at(static_cast<std::size_t>(row)); }
    // Sequence number of row `row`, 0 when out of range.
    int sequenceAt(int row) const;
    // Row holding sequenceNo, -1 if none.
    int findSequence(int sequenceNo) const;

private:
    std::vector<QueueRow> rows;
};
