#pragma once
// Jobs from a CSV file (an export of the order system): a header row naming the columns
// by record field name, then one job per row. Separator ';' (or ',' when the header has no
// ';'), optional double quotes, UTF-8. The import is all or nothing: the first bad row ends
// it with a German message naming the line, and the database keeps what it had.
#include "ProductionRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>

class SqlDatabase;

class JobCsvImport {
public:
    struct Result {
        bool ok = false;
        int jobs = 0;
        QString error;  // "Zeile N: ..." when not ok
    };
    // Receives each valid job with the line its row starts on; false stops with an error.
    using Sink = std::function<bool(const ProductionRecord& job, int line, QString& error)>;

    static constexpr qsizetype kMaxFileSize = 64 * 1024 * 1024;

    // Checks every row; sink sees the rows in order. Memory stays bounded by one row.
    static Result Parse(const QByteArray& data, const Sink& sink);
    // Parse into db within one transaction.
    static Result Import(SqlDatabase& db, const QByteArray& data);
    // The column names the header may use.
    static QStringList ColumnNames();
};
