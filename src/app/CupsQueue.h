#pragma once
// A print queue of the system's print service, asked before and after a print job: Qt's
// printer hands a document to the queue without telling whether the queue took it, so a
// missing, stopped or refusing queue would otherwise look like a printed ticket.
#include <QString>

class CupsQueue {
public:
    struct State {
        bool exists = false;     // the print service knows the queue
        bool accepting = false;  // it takes new jobs
        bool stopped = false;    // paused: jobs wait until someone resumes it
        QString reasons;         // the service's printer-state-reasons, for the journal
    };
    enum class JobState { None, Waiting, Completed, Failed };

    explicit CupsQueue(QString name);

    State state() const;
    // Why `s` keeps a ticket from being printed, as the operator reads it; empty when the
    // queue can print.
    QString refusal(const State& s) const;
    // The newest job of ours on the queue (0 when there is none): a job printed afterwards
    // has a higher number.
    int newestJob() const;
    // Our first job after `previousJob` and its state: None when there is no such job.
    JobState jobAfter(int previousJob, int* jobId = nullptr) const;

private:
    QString name;
};
