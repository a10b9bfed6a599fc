/*
 * Default drawing built only on Text, Measure and Line: dates as text, boxes from four lines, and
 * alignment by measuring first.
 */
#include "TicketSurface.h"

#include <QDateTime>

QString TicketSurface::DateText(int64_t time)
{
    const QDate date = QDateTime::fromSecsSinceEpoch(time).date();
    // A time QDateTime cannot turn into a valid date draws an empty text.
    if (!date.isValid())
        return QString();
    return QString::asprintf("%02d.%02d.%d", date.day(), date.month(), date.year());
}

QSize TicketSurface::Date(int x, int y, int64_t time, const TicketFont& font)
{
    return Text(x, y, DateText(time), font);
}

void TicketSurface::Box(int x1, int y1, int x2, int y2)
{
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x1, y2, x2, y2);
    Line(x1, y2, x1, y1);
}

QSize TicketSurface::TextIn(int left, int right, int y, const QString& text, const TicketFont& font, TextAlign align)
{
    int x = left;
    if (align != TextAlign::Left) {
        const int free = right - left - Measure(text, font).width();
        // Example: a 100-wide span and a 40-wide text leave 60 free, so Center starts at left + 30
        // and Right at left + 60.
        x += align == TextAlign::Center ? free / 2 : free;
    }
    return Text(x, y, text, font);
}
