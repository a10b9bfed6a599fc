#include "ZplSurface.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// Advance widths of font 0 for the characters 32..126, in thousandths of the font's width
// parameter. Letters with accents take their base letter's width; anything else the widest
// common width, so that an unknown character is never measured too narrow.
constexpr short kAdvance[95] = {
    250, 333, 333, 500, 500, 833, 667, 250, 333, 333, 500, 500, 333, 800, 333, 278, 500, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 278, 278, 500, 500, 500, 500, 833, 556, 556, 556, 611, 500, 500, 611,
    611, 278, 444, 556, 500, 778, 611, 611, 556, 611, 611, 556, 500, 611, 556, 833, 556, 556, 500, 333,
    250, 333, 500, 500, 333, 500, 500, 444, 500, 500, 278, 500, 500, 278, 278, 444, 278, 778, 500, 500,
    500, 500, 333, 444, 278, 500, 444, 667, 444, 444, 389, 274, 250, 274, 500,
};
constexpr int kUnknownAdvance = 833;
// The measured width is this much wider than the sum of the advances (per thousand): printer
// firmware versions differ slightly in their font 0.
constexpr int kReservePerMille = 40;
// Font 0 at width parameter w has an average advance of about w/2; a TicketFont's width is
// that average.
constexpr int kWidthPerAverage = 2;
constexpr int kMinFontDots = 10;  // the printer's smallest scalable size
constexpr int kMaxDots = 32000;   // the largest coordinate and size the printer takes

int advance(uint c)
{
    if (c >= 32 && c <= 126)
        return kAdvance[c - 32];
    if (c == 0xDF)  // ß
        return 500;
    const QString decomposed = QChar::decomposition(c);
    if (!decomposed.isEmpty() && decomposed.at(0).unicode() >= 32 && decomposed.at(0).unicode() <= 126)
        return kAdvance[decomposed.at(0).unicode() - 32];
    return kUnknownAdvance;
}

int clampDots(qint64 dots)
{
    return static_cast<int>(std::clamp<qint64>(dots, 0, kMaxDots));
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

bool evenDigits(const QByteArray& data)
{
    return !data.isEmpty() && data.size() % 2 == 0
        && std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool printableAscii(const QByteArray& data)
{
    return std::all_of(data.begin(), data.end(), [](char c) { return c >= 32 && c <= 126; });
}

} // namespace

ZplSurface::ZplSurface(int width, int height, int dpi)
    : width(std::max(width, 0))
    , height(std::max(height, 0))
    , dpmm(static_cast<int>(std::lround((dpi >= 100 && dpi <= 1200 ? dpi : kDefaultDpi) / 25.4)))
{
}

int ZplSurface::Dots(int tenths) const
{
    return static_cast<int>(std::lround(tenths * dpmm / 10.0));
}

QByteArray ZplSurface::FieldData(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b > 126 || b == '^' || b == '~' || b == '_') {
            out += '_';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

QSize ZplSurface::Measure(const QString& text, const TicketFont& font)
{
    const int w = std::clamp(Dots(font.width) * kWidthPerAverage, kMinFontDots, kMaxDots);
    qint64 sum = 0;
    for (const uint c : text.toUcs4())
        sum += advance(c);
    // thousandths of w, with the reserve, in dots; then 0.1 mm, rounded up
    const double dots = static_cast<double>(sum) * w * (1000 + kReservePerMille) / 1e6;
    const double tenths = std::ceil(dots * 10.0 / dpmm);
    return QSize(static_cast<int>(std::min(tenths, 1e9)), font.height);
}

void ZplSurface::field(int x, int y, const QByteArray& commands)
{
    fields += "^FO" + number(clampDots(Dots(x))) + ',' + number(clampDots(Dots(y))) + commands + "^FS\n";
}

namespace {
QByteArray fontCommand(const ZplSurface& s, const TicketFont& font)
{
    const int h = std::clamp(s.Dots(font.height), kMinFontDots, kMaxDots);
    const int w = std::clamp(s.Dots(font.width) * kWidthPerAverage, kMinFontDots, kMaxDots);
    return "^A0N," + number(h) + ',' + number(w);
}
} // namespace

QSize ZplSurface::Text(int x, int y, const QString& text, const TicketFont& font)
{
    const QSize extent = Measure(text, font);
    if (!text.isEmpty())
        field(x, y - font.height / 2, fontCommand(*this, font) + "^FH^FD" + FieldData(text));
    return extent;
}

QSize ZplSurface::TextIn(int left, int right, int y, const QString& text, const TicketFont& font, TextAlign align)
{
    if (align == TextAlign::Left)
        return Text(left, y, text, font);
    // Inside a field block a backslash starts an escape ("\&" is a line break); such a text is
    // placed by measuring instead.
    if (text.contains(QLatin1Char('\\')) || right <= left)
        return TicketSurface::TextIn(left, right, y, text, font, align);
    const QSize extent = Measure(text, font);
    if (text.isEmpty())
        return extent;
    const char justify = align == TextAlign::Center ? 'C' : align == TextAlign::Right ? 'R' : 'L';
    const int blockWidth = std::max(1, clampDots(Dots(right) - Dots(left)));
    field(left, y - font.height / 2,
          fontCommand(*this, font) + "^FB" + number(blockWidth) + ",1,0," + justify + ",0^FH^FD" + FieldData(text));
    return extent;
}

void ZplSurface::Line(int x1, int y1, int x2, int y2)
{
    const int t = std::max(1, Dots(kLineTenths));
    const int dx = std::abs(Dots(x2) - Dots(x1));
    const int dy = std::abs(Dots(y2) - Dots(y1));
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int half = kLineTenths / 2;
    if (dy == 0)
        field(left, top - half, "^GB" + number(std::max(dx, t)) + ',' + number(t) + ',' + number(t));
    else if (dx == 0)
        field(left - half, top, "^GB" + number(t) + ',' + number(std::max(dy, t)) + ',' + number(t));
    else  // top-left to bottom-right leans left ("\"), the other diagonal right ("/")
        field(left, top, "^GD" + number(dx) + ',' + number(dy) + ',' + number(t) + ",B,"
                             + (((x2 > x1) == (y2 > y1)) ? "L" : "R"));
}

void ZplSurface::Box(int x1, int y1, int x2, int y2)
{
    const int t = std::max(1, Dots(kLineTenths));
    const int w = std::max(std::abs(Dots(x2) - Dots(x1)), t);
    const int h = std::max(std::abs(Dots(y2) - Dots(y1)), t);
    field(std::min(x1, x2), std::min(y1, y2), "^GB" + number(w) + ',' + number(h) + ',' + number(t));
}

void ZplSurface::Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect)
{
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, width);
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, height);
    if (right <= left || bottom <= top)
        return;

    // The symbol's width in modules without its quiet zones, and the field data that gives it.
    qint64 modules = 0;
    QByteArray command;  // after ^BY's module width, up to the height
    QByteArray options;  // after the height: no interpretation line, no check digit (mode N)
    QByteArray fieldData;
    if (symbology == BarcodeSymbology::Code25 && evenDigits(data)) {
        // start 4, each pair of digits 2 x (2 wide + 3 narrow) at ratio 3, stop 5
        modules = data.size() / 2 * 18 + 9;
        command = ",3.0^B2N,";
        options = ",N,N,N";
        fieldData = data;
    } else if (symbology == BarcodeSymbology::Code23 && evenDigits(data)) {
        // subset C: two digits per symbol character; start, check and stop around them
        modules = data.size() / 2 * 11 + 35;
        command = ",3^BCN,";
        options = ",N,N,N,N";
        fieldData = ">;" + data;
    } else if (symbology == BarcodeSymbology::Code23 && !data.isEmpty() && printableAscii(data)) {
        // subset B; ">" is the printer's invocation character and is written as "><"
        modules = data.size() * 11 + 35;
        command = ",3^BCN,";
        options = ",N,N,N,N";
        fieldData = ">:" + FieldData(QString::fromLatin1(data).replace(QLatin1Char('>'), QStringLiteral("><")));
    } else {
        // Nothing readable can be printed: mark the place so that the gap is noticed.
        Box(left, top, right, bottom);
        return;
    }
    // Whole dots per module, the widest that fits with the quiet zones of 10 modules each side.
    const qint64 available = Dots(right) - Dots(left);
    const int maxModule = std::max(1, Dots(kMaxModuleTenths));
    const int module = static_cast<int>(std::clamp<qint64>(available / (modules + 20), 1, maxModule));
    const int barHeight = std::max(1, clampDots(Dots(bottom) - Dots(top)));
    fields += "^FO" + number(clampDots(Dots(left) + 10 * module)) + ',' + number(clampDots(Dots(top))) + "^BY"
        + number(module) + command + number(barHeight) + options + "^FH^FD" + fieldData + "^FS\n";
}

QByteArray ZplSurface::Label(int copies) const
{
    QByteArray out = "^XA\n^CI28\n^PW" + number(clampDots(Dots(width))) + "\n^LL" + number(clampDots(Dots(height)))
        + "\n^LH0,0\n";
    out += fields;
    out += "^PQ" + number(std::clamp(copies, 1, 99999999)) + "\n^XZ\n";
    return out;
}
