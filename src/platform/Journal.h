#pragma once
// The station's message handler. Every Qt message (qCInfo, qWarning, JournalEvent ...) goes
//   - to the systemd journal, with the fields MESSAGE, PRIORITY, CATEGORY, CODE_FILE,
//     CODE_LINE, CODE_FUNC, SYSLOG_IDENTIFIER and the event's own fields, when the program
//     runs under systemd ($JOURNAL_STREAM names our standard error, or there is no
//     $JOURNAL_STREAM but an $INVOCATION_ID); a message the journal does not take goes to
//     standard error instead;
//   - to standard error otherwise, one line each:
//       2024-05-17 09:42:00.123 I tessano.pallet: Palette übergeben JOB=41003 PALLET=24051703
// Password hash strings are blanked in texts and fields on both ways.
#include "JournalEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

struct JournalRecord {
    QtMsgType type = QtInfoMsg;
    QByteArray category;
    QString message;
    JournalFields fields;
    QByteArray file;
    int line = 0;
    QByteArray function;
};

class Journal {
public:
    enum class Sink { Automatic, Systemd, StandardError };
    using Recorder = std::function<void(const JournalRecord&)>;

    // Installs the handler; Automatic picks the journal under systemd, else standard error.
    static void install(Sink sink = Sink::Automatic);
    // Every message goes to `recorder` instead (tests, or a program that shows its log).
    static void install(Recorder recorder);
    // Back to the handler that was there before install().
    static void uninstall();

    static bool runningUnderSystemd();
    // The sink messages go to now (StandardError when nothing is installed).
    static Sink activeSink();

    // The record as one line for standard error (no line break at the end).
    static QByteArray standardErrorLine(const JournalRecord& record, const QDateTime& time);
    // The record as journal fields "NAME=value".
    static std::vector<QByteArray> systemdFields(const JournalRecord& record, const QByteArray& identifier);
    // `text` with every password hash string blanked.
    static QString withoutSecrets(const QString& text);
    // The syslog priority of a message type (7 debug ... 2 fatal).
    static int priorityOf(QtMsgType type);
};
