#pragma once
// Jobs from a CSV file (an export of the order system): a header row naming the columns
// by record field name, then one job per row. Separator ';' (or ',' when the header has no
// ';'), optional double quotes, UTF-8. The import is all or nothing: the first bad row ends
// it with a German message naming the line, and the database keeps what it had.
//
// Completion dates (TT.MM.JJJJ [HH:MM] or JJJJ-MM-TT [HH:MM]) must lie within the range the
// job record holds, 13.12.1901 to 19.01.2038; a date outside refuses the file.
//
// A job that is stored already takes only the columns the file names, so a file with two
// columns changes two fields. A new job needs the columns articleNumber, platesPerPackage
// and packagesPerPallet and gets the table's defaults for the columns the file leaves out.
#include "ProductionRecord.h"
#include "SqlDatabase.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class JobCsvImport {
public:
    struct Result {
        bool ok = false;
        int jobs = 0;
        int created = 0;  // of jobs: new ones (Import only)
        QString error;    // "Zeile N: ..." when not ok
    };
    using Fields = std::vector<SqlDatabase::JobField>;
    // Receives each valid job with the fields the file names (besides the job number) and
    // the line its row starts on; false stops with an error.
    using Sink = std::function<bool(const ProductionRecord& job, const Fields& named, int line, QString& error)>;

    static constexpr qsizetype kMaxFileSize = 64 * 1024 * 1024;

    // Checks every row; sink sees the rows in order. Memory stays bounded by one row.
    static Result Parse(const QByteArray& data, const Sink& sink);
    // Parse into db within one transaction.
    static Result Import(SqlDatabase& db, const QByteArray& data);
    // The column names the header may use.
    static QStringList ColumnNames();
    // The columns a new job cannot do without.
    static const Fields& RequiredForNewJobs();
};
