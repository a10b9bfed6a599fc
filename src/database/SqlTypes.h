#pragma once
// Bound parameters and result cells shared by the back-ends. Texts travel as UTF-8; the
// back-ends never paste a value into SQL text.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct SqlValue {
    enum class Kind { Null, Int, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    QByteArray text;

    SqlValue() = default;
    SqlValue(int v) : kind(Kind::Int), integer(v) {}
    SqlValue(unsigned v) : kind(Kind::Int), integer(v) {}
    SqlValue(long long v) : kind(Kind::Int), integer(v) {}
    SqlValue(const QString& s) : kind(Kind::Text), text(s.toUtf8()) {}
    static SqlValue textOrNull(const QString& s) { return s.isEmpty() ? SqlValue() : SqlValue(s); }
};

using SqlParams = std::vector<SqlValue>;

// Rows of text cells (what both libraries hand out most cheaply); typed on access.
class SqlResult {
public:
    void clear(int columnCount)
    {
        columns = columnCount;
        cells.clear();
        nulls.clear();
    }
    void append(const char* data, int size, bool isNull)
    {
        cells.emplace_back(isNull ? QByteArray() : QByteArray(data, size));
        nulls.push_back(isNull ? 1 : 0);
    }
    int rowCount() const { return columns > 0 ? static_cast<int>(cells.size()) / columns : 0; }
    bool isNull(int row, int col) const { return nulls[index(row, col)] != 0; }
    QString text(int row, int col) const { return QString::fromUtf8(cells[index(row, col)]); }
    qint64 integer(int row, int col) const { return cells[index(row, col)].toLongLong(); }

private:
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row * columns + col); }
    int columns = 0;
    std::vector<QByteArray> cells;
    std::vector<char> nulls;
};
