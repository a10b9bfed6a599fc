/*
 * Builds PlcEvent values through small factories that each fill only the fields their code uses.
 * An event can be turned back into a signal on a SimaticComponent or into a log text. The
 * factories, emitOn and describe agree on where each argument lives: timed events carry quarter
 * hour and time code, counted ones the count, NewJob the job number, and BatchNumber the text.
 */
#include "PlcEvent.h"

#include "SimaticComponent.h"

PlcEvent PlcEvent::newJob(int32_t job, int16_t quarterHour, int32_t timeCode)
{
    // NewJob is built as a timed event with its count left at 0 and then gets its job number;
    // emitOn passes on only the job number.
    PlcEvent e = timed(static_cast<int>(SimaticNotification::NewJob), quarterHour, timeCode);
    e.jobNumber = job;
    return e;
}

PlcEvent PlcEvent::timed(int code, int16_t quarterHour, int32_t timeCode, int32_t count)
{
    PlcEvent e;
    e.code = code;
    e.quarterHour = quarterHour;
    e.timeCode = timeCode;
    e.count = count;
    return e;
}

PlcEvent PlcEvent::counted(int code, int32_t count)
{
    PlcEvent e;
    e.code = code;
    e.count = count;
    return e;
}

PlcEvent PlcEvent::plain(int code)
{
    PlcEvent e;
    e.code = code;
    return e;
}

PlcEvent PlcEvent::batchNumber(const QString& batch)
{
    PlcEvent e;
    e.code = static_cast<int>(SimaticNotification::BatchNumber);
    e.batch = batch;
    return e;
}

bool PlcEvent::emitOn(SimaticComponent& plc) const
{
    using N = SimaticNotification;
    switch (static_cast<N>(code)) {
    case N::NewJob:
        emit plc.NewJob(jobNumber);
        return true;
    case N::PackagesDone:
        // The count field is 32 bit but this notification takes 16 bit, so the value is narrowed
        // here; for example, 70000 arrives as 4464.
        emit plc.PackagesDone(quarterHour, timeCode, static_cast<int16_t>(count));
        return true;
    case N::MarkData:
        emit plc.MarkData(quarterHour, timeCode);
        return true;
    case N::PalletFull1:
        emit plc.PalletFull1(static_cast<int16_t>(count));
        return true;
    case N::PalletFull2:
        emit plc.PalletFull2(static_cast<int16_t>(count));
        return true;
    case N::StackCount1:
        emit plc.StackCount1(count);
        return true;
    case N::StackCount2:
        emit plc.StackCount2(count);
        return true;
    case N::PackageMarked:
        emit plc.PackageMarked();
        return true;
    case N::PalletChange:
        emit plc.PalletChange();
        return true;
    case N::BatchNumber:
        emit plc.BatchNumber(batch);
        return true;
    case N::TakePendingJob:
        emit plc.TakePendingJob();
        return true;
    case N::ApplyBatch:
        emit plc.ApplyBatch();
        return true;
    }
    // Reached for a code outside the twelve cases, for example the 0 of a default-built event; no
    // signal is raised.
    return false;
}

QString PlcEvent::describe() const
{
    using N = SimaticNotification;
    switch (static_cast<N>(code)) {
    case N::NewJob:
        return QStringLiteral("1(%1,%2,%3)").arg(jobNumber).arg(quarterHour).arg(timeCode);
    case N::PackagesDone:
        return QStringLiteral("2(%1,%2,%3)").arg(quarterHour).arg(timeCode).arg(count);
    case N::MarkData:
        return QStringLiteral("3(%1,%2)").arg(quarterHour).arg(timeCode);
    case N::PalletFull1:
    case N::PalletFull2:
    case N::StackCount1:
    case N::StackCount2:
        return QStringLiteral("%1(%2)").arg(code).arg(count);
    case N::BatchNumber:
        // A null batch is told apart from an empty one: the first logs as 10(null), the second as
        // 10().
        return batch.isNull() ? QStringLiteral("10(null)") : QStringLiteral("10(%1)").arg(batch);
    default:
        return QString::number(code);
    }
}
