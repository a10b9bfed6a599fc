/*
 * Records every drawing call in order with its arguments and the extent it answered, drawing
 * nothing; queries then filter that log by operation or text.
 */
#include "RecordingSurface.h"

#include <QStringList>

RecordingSurface::RecordingSurface(int width, int height)
    : width(width)
    , height(height)
{
}

QSize RecordingSurface::Metric(const QString& text, const TicketFont& font)
{
    // Computed in 64 bits, so a long text or a wide font cannot overflow before the cap.
    const qint64 cx = static_cast<qint64>(text.size()) * font.width;
    // Capped at 2^30 so the width always fits in an int.
    return QSize(static_cast<int>(qMin<qint64>(cx, 1 << 30)), font.height);
}

QSize RecordingSurface::Measure(const QString& text, const TicketFont& font)
{
    Call c;
    c.op = Op::Measure;
    c.text = text;
    c.font = font;
    c.extent = Metric(text, font);
    log.push_back(c);
    return c.extent;
}

QSize RecordingSurface::Text(int x, int y, const QString& text, const TicketFont& font)
{
    Call c;
    c.op = Op::Text;
    c.x1 = x;
    c.y1 = y;
    c.text = text;
    c.font = font;
    c.extent = Metric(text, font);
    log.push_back(c);
    return c.extent;
}

QSize RecordingSurface::Date(int x, int y, int64_t time, const TicketFont& font)
{
    Call c;
    c.op = Op::Date;
    c.x1 = x;
    c.y1 = y;
    c.time = time;
    c.text = DateText(time);
    c.font = font;
    // The extent is measured on the formatted date, just as a Text call with that string would be.
    c.extent = Metric(c.text, font);
    log.push_back(c);
    return c.extent;
}

void RecordingSurface::Line(int x1, int y1, int x2, int y2)
{
    Call c;
    c.op = Op::Line;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    log.push_back(c);
}

void RecordingSurface::Box(int x1, int y1, int x2, int y2)
{
    Call c;
    c.op = Op::Box;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    log.push_back(c);
}

void RecordingSurface::Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect)
{
    Call c;
    c.op = Op::Barcode;
    c.symbology = symbology;
    c.data = data;
    c.rect = rect;
    log.push_back(c);
}

// Returns copies in recorded order; empty when no call of that kind was made.
std::vector<RecordingSurface::Call> RecordingSurface::calls(Op op) const
{
    std::vector<Call> out;
    for (const Call& c : log)
        if (c.op == op)
            out.push_back(c);
    return out;
}

std::optional<RecordingSurface::Call> RecordingSurface::text(const QString& text) const
{
    // Date calls count too, and the first match in order wins.
    for (const Call& c : log)
        if ((c.op == Op::Text || c.op == Op::Date) && c.text == text)
            return c;
    return std::nullopt;
}

QStringList RecordingSurface::drawnTexts() const
{
    QStringList out;
    for (const Call& c : log)
        if (c.op == Op::Text || c.op == Op::Date)
            out << c.text;
    return out;
}
