/*
 * Hands out quarter-hour ranges for demo pallets and keeps the next free slot on disk. The
 * constructor starts from the later of the current quarter hour and the one in the file. reserve()
 * places the pallet with startOf(), advances with after() and rewrites the file through QSaveFile,
 * so the file holds either the old slot or the new one.
 */
#include "DemoCodeClock.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

bool earlier(const DemoCodeClock::CodeTime& a, const DemoCodeClock::CodeTime& b)
{
    return a.date < b.date || (a.date == b.date && a.quarterHour < b.quarterHour);
}

// "2026-12-13 37": the date and the first free quarter hour of that date.
bool parse(const QByteArray& text, DemoCodeClock::CodeTime& time)
{
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 2)
        return false;
    const QDate date = QDate::fromString(QString::fromLatin1(parts[0]), Qt::ISODate);
    bool ok = false;
    const int quarter = parts[1].toInt(&ok);
    if (!date.isValid() || !ok || quarter < 0 || quarter >= DemoCodeClock::kQuartersPerDay)
        return false;
    time = {date, quarter};
    return true;
}

} // namespace

DemoCodeClock::DemoCodeClock(QString file, const QDateTime& now) : path(std::move(file))
{
    const QTime t = now.time();
    // The quarter hour of the day: 13:40 gives 13 * 4 + 40 / 15 = 52 + 2 = 54.
    free = {now.date(), t.hour() * 4 + t.minute() / 15};
    QFile in(path);
    CodeTime kept;
    // Reads at most 64 bytes; a malformed kept slot, or one not later than now, leaves the slot
    // taken from now.
    if (in.open(QIODevice::ReadOnly) && parse(in.read(64), kept) && earlier(free, kept))
        free = kept;
}

DemoCodeClock::CodeTime DemoCodeClock::startOf(CodeTime at, int quarters)
{
    quarters = std::clamp(quarters, 1, kQuartersPerDay);
    // A pallet that would run past midnight starts at quarter 0 of the next day. From 90 with 8
    // quarters, 98 > 96, so it starts the next day at 0. From 88 with 8 it ends exactly at 96 and
    // stays on this day.
    if (at.quarterHour + quarters > kQuartersPerDay)
        return {at.date.addDays(1), 0};
    return at;
}

DemoCodeClock::CodeTime DemoCodeClock::after(CodeTime start, int quarters)
{
    quarters = std::clamp(quarters, 1, kQuartersPerDay);
    const int end = start.quarterHour + quarters;
    // Ending exactly at 96 rolls over to quarter 0 of the next day.
    if (end >= kQuartersPerDay)
        return {start.date.addDays(1), end - kQuartersPerDay};
    return {start.date, end};
}

DemoCodeClock::CodeTime DemoCodeClock::reserve(int quarters, bool* kept)
{
    const CodeTime start = startOf(free, quarters);
    free = after(start, quarters);
    // On disk before the first code of the pallet is printed: a kill afterwards skips the
    // rest of these quarter hours instead of handing them out again.
    const bool written = write(free);
    if (kept)
        *kept = written;
    return start;
}

bool DemoCodeClock::write(const CodeTime& time) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = time.date.toString(Qt::ISODate).toLatin1() + ' ' + QByteArray::number(time.quarterHour) + '\n';
    return file.write(text) == text.size() && file.commit();
}
