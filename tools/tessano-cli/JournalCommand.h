#pragma once
// journal [--since ZEIT] [--until ZEIT] [--job N] [--pallet N] [--json]: the station's
// history of a shift from the systemd journal, through journalctl's JSON output, one line
// per event (time, level, category, text, fields) or as a JSON array.
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

struct JournalQuery {
    QString since;
    QString until;
    qint64 job = -1;
    qint64 pallet = -1;
    bool json = false;
};

// Reads the options; an empty text on success, else what is wrong.
QString parseJournalQuery(const QStringList& args, JournalQuery& query);
// journalctl's arguments for the query (our identifier and the fields as matches).
QStringList journalctlArguments(const JournalQuery& query);
// One entry of journalctl's JSON output as a line (lines after the first indented).
QString formatJournalEntry(const QJsonObject& entry);

// Where the journal is read from: journalctl (empty when there is none on this system), and
// whether there is a journal at all (journald running, or journal files on disk).
struct JournalSource {
    QString journalctl;
    bool journalPresent = false;

    static JournalSource ofThisSystem();
};

int runJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err, const JournalSource& source);
int runJournalCommand(const QStringList& args, QTextStream& out, QTextStream& err);
