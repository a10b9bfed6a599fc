#pragma once
// The production time the demo line prints into its package codes (date and quarter hour).
// A code names its package only once: every pallet takes the quarter hours after the last
// pallet's, a pallet that would run past midnight starts the next day, and the first free
// quarter hour is kept in a file of the demo folder, so that a restarted demo (after a crash
// or a kill) never repeats the codes of an earlier run. The clock runs ahead of real time
// when the line is fast, and never behind it.
#include <QDate>
#include <QDateTime>
#include <QString>

class DemoCodeClock {
public:
    struct CodeTime {
        QDate date;
        int quarterHour = 0;  // 0..95
        bool operator==(const CodeTime&) const = default;
    };

    static constexpr int kQuartersPerDay = 96;

    // Resumes at the quarter hour kept in `file`, or at the quarter hour of `now` when that is
    // later (or the file is missing or unreadable).
    DemoCodeClock(QString file, const QDateTime& now);

    // The first free quarter hour.
    CodeTime next() const { return free; }
    // The quarter hours of a pallet whose codes fill `quarters` of them: where it starts. The
    // next free quarter hour is in the file before the call returns; false in `kept` when the
    // file could not be written (the run goes on, a restart may then repeat codes).
    CodeTime reserve(int quarters, bool* kept = nullptr);

    // Where a pallet of `quarters` quarter hours starts when `next` is the first free one.
    static CodeTime startOf(CodeTime next, int quarters);
    // The first free quarter hour after a pallet that starts at `start`.
    static CodeTime after(CodeTime start, int quarters);

private:
    bool write(const CodeTime& next) const;

    QString path;
    CodeTime free;
};
