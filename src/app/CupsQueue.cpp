/*
 * Asks the CUPS server over the default connection on every call and keeps only the queue name.
 * state() reads the destination's options into a State, and refusal() turns that State into the
 * operator's message. To track a print, a caller records newestJob() before printing, then polls
 * jobAfter() with that id to see whether its job completed, failed or is still waiting.
 */
#include "CupsQueue.h"

#include <cups/cups.h>

#include <algorithm>

CupsQueue::CupsQueue(QString queueName) : name(std::move(queueName)) {}

CupsQueue::State CupsQueue::state() const
{
    State s;
    const QByteArray queue = name.toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    // An unknown queue returns the default State, with exists, accepting and stopped all false.
    if (!dest)
        return s;
    s.exists = true;
    auto option = [dest](const char* key) {
        const char* value = cupsGetOption(key, dest->num_options, dest->options);
        return QString::fromUtf8(value ? value : "");
    };
    // Missing attributes count as the usual case: a queue that accepts and is idle.
    const QString accepting = option("printer-is-accepting-jobs");
    s.accepting = accepting.isEmpty() || accepting == QLatin1String("true") || accepting == QLatin1String("1");
    // In IPP, printer-state 5 means stopped; 3 is idle and 4 is processing.
    s.stopped = option("printer-state") == QLatin1String("5");
    s.reasons = option("printer-state-reasons");
    cupsFreeDests(1, dest);
    return s;
}

QString CupsQueue::refusal(const State& s) const
{
    if (!s.exists)
        return QStringLiteral("Der Drucker %1 ist nicht eingerichtet.").arg(name);
    if (!s.accepting)
        return QStringLiteral("Der Drucker %1 nimmt keine Druckaufträge an.").arg(name);
    if (s.stopped)
        return QStringLiteral("Der Drucker %1 ist angehalten.").arg(name);
    return {};
}

int CupsQueue::newestJob() const
{
    const QByteArray queue = name.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    // The 1 limits the list to the current user's jobs. CUPS_WHICHJOBS_ALL includes finished jobs,
    // so a job that completed before this poll is still found.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i)
        newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return newest;
}

CupsQueue::JobState CupsQueue::jobAfter(int previousJob, int* jobId) const
{
    const QByteArray queue = name.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
    const cups_job_t* found = nullptr;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > previousJob && (!found || jobs[i].id < found->id))
            found = &jobs[i];
    JobState result = JobState::None;
    if (found) {
        if (jobId)
            *jobId = found->id;
        switch (found->state) {
        case IPP_JSTATE_COMPLETED: result = JobState::Completed; break;
        case IPP_JSTATE_ABORTED:
        case IPP_JSTATE_CANCELED: result = JobState::Failed; break;
        default: result = JobState::Waiting; break;
        }
    }
    cupsFreeJobs(count, jobs);
    return result;
}
