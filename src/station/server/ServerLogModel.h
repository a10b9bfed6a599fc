#pragma once
// The traffic log of the IP server window under "Kommunikation mit IP-Server". It is a
// sorted list, like the list box it stands for: entries are ordered alphabetically without
// regard to case, so the lines group by their code; equal entries keep their order of
// arrival. Entries are kept as they were added (a request keeps its line feed); the display
// leaves trailing line ends out.
#include <QAbstractListModel>
#include <QStringList>

class ServerLogModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ServerLogModel(QObject* parent = nullptr);

    // Inserts at its sorted place; returns the row.
    int add(const QString& entry);
    const QStringList& entries() const { return lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList lines;
};
