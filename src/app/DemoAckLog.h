#pragma once
// For the crash test only ("--demo-ack-log FILE"): the packages the station has safely kept.
// After each save of the state file every package of the saved stack that this run has not
// named yet is appended as one line "CODE<TAB>JOB<TAB>SEQUENCE", and the lines are handed to
// the system at once, so they survive a kill of the station. A package named here must never
// be lost afterwards: the test looks for it in the state file, the backup, the outbox and the
// database. A restarted station names the packages of its restored stack again.
#include <QFile>
#include <QString>

#include <string>
#include <unordered_set>

class CPrintList;

class DemoAckLog {
public:
    explicit DemoAckLog(const QString& path);

    // False (and why in `error`) when the file cannot be opened for appending.
    bool open(QString* error);
    void saved(const CPrintList& stack);

private:
    QFile file;
    std::unordered_set<std::string> named;  // code text and sequence number
};
