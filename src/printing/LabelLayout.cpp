/*
 * Lays out a package label in tenths of a millimetre on any TicketSurface, then renders it as ZPL
 * for the label printer or as a grayscale picture. Draw() picks one of two Geometry sets from the
 * type code. It walks the rows top to bottom with a running y: head, job and article, article
 * text, batch and quarter hour, an optional process-order row, the Code 128 barcode with its text,
 * and then the machine texts in the room left. Every text goes through Fit(), which narrows the
 * font and at last cuts the text so it stays inside its column.
 */
#include "LabelLayout.h"

#include "BarcodeBars.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "QPainterSurface.h"
#include "TicketSurface.h"
#include "ZplSurface.h"

#include <QBuffer>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBold = 700;
constexpr int kRegular = 400;
const QString kEllipsis = QStringLiteral("...");
// Separator between machine texts that share a line.
const QString kJoin = QStringLiteral("  \u00B7  ");

TicketFont font(int height, int width, int weight)
{
    TicketFont f;
    f.height = height;
    f.width = width;
    f.weight = weight;
    return f;
}

// Everything that differs between the two label sizes, in 0.1 mm.
struct Geometry {
    int width;
    int height;
    int margin;
    int gap;            // between rows
    TicketFont head;    // station name and date
    TicketFont caption; // "Auftrag", "Charge", ...
    TicketFont value;   // the values beside the captions
    TicketFont text;    // the article text
    TicketFont code;    // the code under the barcode
    TicketFont small;   // the machine record's texts
    int barcodeHeight;
};

// A 100 × 70 mm label; each font is height, width and weight.
const Geometry kStandardGeometry{
    1000, 700, 30, 8,
    font(55, 22, kBold), font(30, 12, kRegular), font(45, 18, kBold), font(40, 16, kRegular),
    font(55, 22, kBold), font(32, 13, kRegular),
    140,
};

// A 100 × 50 mm label with smaller fonts and a shorter barcode.
const Geometry kCompactGeometry{
    1000, 500, 25, 6,
    font(45, 18, kBold), font(26, 10, kRegular), font(38, 15, kBold), font(34, 14, kRegular),
    font(45, 18, kBold), font(28, 11, kRegular),
    90,
};

const Geometry& geometryOf(int typeCode)
{
    // Only the low 16 bits choose the layout, with the part-number flag masked out; any value but
    // kCompact gets the standard geometry.
    const int layout = (typeCode & 0xFFFF) & ~LabelLayout::kPartNumberLine;
    return layout == LabelLayout::kCompact ? kCompactGeometry : kStandardGeometry;
}

template <std::size_t N>
QString field(const char (&text)[N])
{
    // The records' fixed-size character arrays, trimmed.
    return fromFixed(text).trimmed();
}

// The machine record's texts in `lines` lines: texts that do not get a line of their own
// share one, in order.
QStringList textLines(const MachineRecord& machine, int lines)
{
    QStringList texts;
    for (const QString& t : {field(machine.additionalText1), field(machine.additionalText2)})
        if (!t.isEmpty())
            texts << t;
    // A nonzero noStandardText leaves out both standard texts.
    if (machine.noStandardText == 0)
        for (const QString& t : {field(machine.standardText1), field(machine.standardText2)})
            if (!t.isEmpty())
                texts << t;
    if (lines <= 0 || texts.isEmpty())
        return {};
    // Ceiling division: 3 texts in 2 lines give 2 per line, "a · b" and "c"; with more lines than
    // texts each text gets its own line and the rest stay unused.
    const qsizetype perLine = (texts.size() + lines - 1) / lines;
    QStringList out;
    for (qsizetype i = 0; i < texts.size(); i += perLine)
        out << texts.mid(i, perLine).join(kJoin);
    return out;
}

class Painter {
public:
    Painter(TicketSurface& s, const Geometry& g) : dc(s), g(g), left(g.margin), right(g.width - g.margin) {}

    // A text in the row whose top is `top`, fitted between x and `to`.
    void text(int top, int rowHeight, int x, int to, const QString& text, const TicketFont& f,
              TextAlign align = TextAlign::Left)
    {
        const LabelLayout::Fitted fitted = LabelLayout::Fit(dc, text, f, to - x);
        // Smaller fonts sit on the row's foot, so that caption and value share a base line.
        dc.TextIn(x, to, top + rowHeight - f.height / 2, fitted.text, fitted.font, align);
    }

    // Caption and value in one row between x and `to`.
    void pair(int top, int x, int to, const QString& caption, const QString& value)
    {
        const int captionWidth = dc.Measure(caption, g.caption).width();
        text(top, g.value.height, x, to, caption, g.caption);
        // The value starts one caption character width after the caption, clamped to `to`; when
        // the caption fills the column the value gets no width and Fit returns it empty.
        const int valueX = std::min(x + captionWidth + g.caption.width, to);
        text(top, g.value.height, valueX, to, value, g.value);
    }

    TicketSurface& dc;
    const Geometry& g;
    const int left;
    const int right;
};

} // namespace

LabelLayout::Size LabelLayout::SizeOf(int typeCode)
{
    const Geometry& g = geometryOf(typeCode);
    return Size{g.width, g.height};
}

QString LabelLayout::DateText(int day, int month, int year)
{
    // Years 0 to 99 become 2000 to 2099: day 5, month 3, year 24 gives "05.03.2024"; other years
    // are printed as given.
    return QString::asprintf("%02d.%02d.%04d", day, month, year >= 0 && year < 100 ? 2000 + year : year);
}

QString LabelLayout::QuarterHourText(int quarterHour)
{
    if (quarterHour < 0 || quarterHour > 95)
        return QString::number(quarterHour);
    // Minutes since midnight: 37 gives 555 to 570, "37 (09:15-09:30)"; 95 ends at "24:00".
    const int from = quarterHour * 15;
    const int to = from + 15;
    return QString::asprintf("%d (%02d:%02d-%02d:%02d)", quarterHour, from / 60, from % 60, to / 60, to % 60);
}

LabelLayout::Fitted LabelLayout::Fit(TicketSurface& dc, const QString& text, const TicketFont& wanted, int maxWidth)
{
    Fitted out{text, wanted};
    if (text.isEmpty())
        return out;
    // No room at all: the text is dropped, the font kept.
    if (maxWidth <= 0)
        return Fitted{QString(), wanted};
    const int measured = dc.Measure(text, wanted).width();
    if (measured <= maxWidth)
        return out;
    const int narrowest = std::max(1, static_cast<int>(std::ceil(wanted.width * kNarrowest)));
    // The first guess scales the width in proportion, in 64 bits so the product cannot overflow.
    // Wanted 20, measured 300 and room 240 give 16. The loop then narrows one step at a time, down
    // to the kNarrowest share of the wanted width, but never below 1. The height always stays as
    // wanted.
    out.font.width = std::max(narrowest, static_cast<int>(static_cast<qint64>(wanted.width) * maxWidth / measured));
    while (out.font.width > narrowest && dc.Measure(text, out.font).width() > maxWidth)
        --out.font.width;
    if (dc.Measure(text, out.font).width() <= maxWidth)
        return out;
    // Still too long at the narrowest width: the longest beginning that fits, marked as cut.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        // Binary search for the longest beginning that fits with the ellipsis; rounding up moves
        // lo on, so the loop ends.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (dc.Measure(text.left(mid).trimmed() + kEllipsis, out.font).width() <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString cut = text.left(lo).trimmed() + kEllipsis;
    // When not even the ellipsis fits, nothing is drawn.
    out.text = dc.Measure(cut, out.font).width() <= maxWidth ? cut : QString();
    return out;
}

void LabelLayout::Draw(TicketSurface& dc, const MachineRecord& machine, const ProductionRecord& record, int typeCode)
{
    const Geometry& g = geometryOf(typeCode);
    Painter p(dc, g);
    const BarcodeFields& package = record.barcode;
    // The second column starts two fifths into the content width: 30 + 940 × 2 / 5 = 406 on the
    // standard label.
    const int split = p.left + (p.right - p.left) * 2 / 5;  // second column
    int y = g.margin;

    // Station and date of the package.
    const QString date = DateText(package.day, package.month, package.year);
    // The date is measured first so the station name is fitted into the room left of it, two gaps
    // away.
    const int dateWidth = dc.Measure(date, g.head).width();
    p.text(y, g.head.height, p.left, p.right - dateWidth - 2 * g.gap, field(machine.name), g.head);
    p.text(y, g.head.height, p.right - dateWidth, p.right, date, g.head, TextAlign::Right);
    y += g.head.height + g.gap;
    dc.Line(p.left, y, p.right, y);
    y += g.gap;

    // A package job number of 0 falls back to the record's.
    const int32_t job = package.jobNumber != 0 ? package.jobNumber : record.jobNumber;
    p.pair(y, p.left, split - g.gap, QStringLiteral("Auftrag"), QString::number(job));
    p.pair(y, split, p.right, QStringLiteral("Artikel"), field(record.articleNumber));
    y += g.value.height + g.gap;

    p.text(y, g.text.height, p.left, p.right, field(record.articleText), g.text);
    y += g.text.height + g.gap;

    p.pair(y, p.left, split - g.gap, QStringLiteral("Charge"), field(package.batch));
    p.pair(y, split, p.right, QStringLiteral("Viertelstunde"), QuarterHourText(package.quarterHour));
    y += g.value.height + g.gap;

    if (HasPartNumberLine(typeCode)) {
        p.pair(y, p.left, p.right, QStringLiteral("Prozessauftrag"), field(record.processOrder));
        y += g.value.height + g.gap;
    }
    y += g.gap;

    // The package code: a symbol of modules no wider than the surfaces print them, centred.
    const QString code = field(package.codeText);
    const QByteArray data = code.toLatin1();
    const BarcodeBars bars = BarcodeBars::Encode(BarcodeSymbology::Code23, data);
    // Modules times QPainterSurface::kMaxModule, rounded up, then clamped to the content width; a
    // failed encoding gives width 0.
    const int symbolWidth = bars.ok ? static_cast<int>(std::ceil(bars.width * QPainterSurface::kMaxModule)) : 0;
    const int barcodeWidth = std::min(symbolWidth, p.right - p.left);
    // Without a code no barcode is drawn, but its row still takes its height.
    if (!data.isEmpty()) {
        // Centred on the full label width, which is the same as between the symmetric margins.
        const int x = (g.width - barcodeWidth) / 2;
        dc.Barcode(BarcodeSymbology::Code23, data, TicketRect{x, y, x + barcodeWidth, y + g.barcodeHeight});
    }
    y += g.barcodeHeight + g.gap;
    p.text(y, g.code.height, p.left, p.right, code, g.code, TextAlign::Center);
    y += g.code.height + g.gap;
    dc.Line(p.left, y, p.right, y);
    y += g.gap;

    // The machine record's texts in the room that is left.
    const int step = g.small.height + g.gap / 2;
    // Without the process-order row y is 482 here on the standard label, so (700 − 30 − 482) / 36
    // gives 5 lines, or 3 with that row; the compact label gets 3 without it.
    const int lines = (g.height - g.margin - y) / step;
    for (const QString& line : textLines(machine, lines)) {
        p.text(y, g.small.height, p.left, p.right, line, g.small);
        y += step;
    }
}

QByteArray LabelZpl(const MachineRecord& machine, const ProductionRecord& record, int count, int typeCode, int dpi)
{
    const LabelLayout::Size size = LabelLayout::SizeOf(typeCode);
    // The ZPL surface takes the same tenths-of-millimetre layout and converts it to dots for
    // `dpi`.
    ZplSurface surface(size.width, size.height, dpi);
    LabelLayout::Draw(surface, machine, record, typeCode);
    return surface.Label(count);
}

QImage LabelImage(const MachineRecord& machine, const ProductionRecord& record, int typeCode, int dpi)
{
    const LabelLayout::Size size = LabelLayout::SizeOf(typeCode);
    // The picture has the printer's dots: the same rounding as the label in ZPL.
    const ZplSurface dots(size.width, size.height, dpi);
    // Sized with ZplSurface::Dots, so picture and ZPL round the label size alike.
    QImage image(dots.Dots(size.width), dots.Dots(size.height), QImage::Format_RGB32);
    image.setDotsPerMeterX(dots.DotsPerMm() * 1000);
    image.setDotsPerMeterY(dots.DotsPerMm() * 1000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Antialiasing off, so bars and lines stay solid dots.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Lines are ZplSurface::kLineTenths thick, at least one dot.
        painter.setPen(QPen(Qt::black, std::max(1, dots.Dots(ZplSurface::kLineTenths)), Qt::SolidLine, Qt::FlatCap));
        painter.setBackground(Qt::white);
        QPainterSurface surface(painter);
        LabelLayout::Draw(surface, machine, record, typeCode);
    }
    // The painter's scope has ended, so all drawing is finished before the conversion.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QByteArray LabelPng(const MachineRecord& machine, const ProductionRecord& record, int typeCode, int dpi)
{
    const QImage image = LabelImage(machine, record, typeCode, dpi);
    QByteArray png;
    QBuffer buffer(&png);
    // An empty result means the buffer could not open or the PNG could not be written.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}
