#include "QPainterSurface.h"

#include "BarcodeBars.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Arial's design figures (units per em 2048): ascent + descent, and the average character
// width of the regular and the bold face, by which the ticket's font widths were chosen. The
// metric-compatible faces share the advance widths but not always these averages.
constexpr double kCellPerEm = (1854.0 + 434.0) / 2048.0;
constexpr double kAvgRegular = 904.0 / 2048.0;
constexpr double kAvgBold = 983.0 / 2048.0;

quint64 fontKey(const TicketFont& f)
{
    return (static_cast<quint64>(static_cast<quint32>(f.height)) << 32)
        ^ (static_cast<quint64>(static_cast<quint16>(f.width)) << 16)
        ^ (static_cast<quint64>(static_cast<quint16>(f.weight)) << 1) ^ (f.underline ? 1u : 0u);
}
} // namespace

QPainterSurface::QPainterSurface(QPainter& painter)
    : painter(painter)
    , device(painter.device())
{
    painter.save();
    if (device) {
        sx = device->logicalDpiX() / 254.0;
        sy = device->logicalDpiY() / 254.0;
        width = device->widthMM() * 10;
        height = device->heightMM() * 10;
    }
}

QPainterSurface::~QPainterSurface()
{
    painter.restore();
}

QFont QPainterSurface::DeviceFont(const TicketFont& font)
{
    const quint64 key = fontKey(font);
    const auto found = fonts.constFind(key);
    if (found != fonts.constEnd())
        return found.value();

    const double em = std::max(1, font.height) / kCellPerEm;  // 0.1 mm
    const double average = em * (font.weight >= 600 ? kAvgBold : kAvgRegular);
    const int stretch = std::clamp(static_cast<int>(std::lround(100.0 * std::max(1, font.width) / average)), 1, 4000);

    QFont f(TicketFont::face());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(em * sy))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    f.setUnderline(font.underline);
    f.setStretch(stretch);
    f.setKerning(false);  // the ticket's texts were always set without kerning
    f.setHintingPreference(QFont::PreferNoHinting);
    fonts.insert(key, f);
    return f;
}

QSize QPainterSurface::Measure(const QString& text, const TicketFont& font)
{
    const QFontMetricsF fm(DeviceFont(font), device);
    const double cx = fm.horizontalAdvance(text) / sx;
    return QSize(static_cast<int>(std::lround(std::min(cx, 1e9))), font.height);
}

QSize QPainterSurface::Text(int x, int y, const QString& text, const TicketFont& font)
{
    const QFont f = DeviceFont(font);
    const QSize extent = Measure(text, font);
    if (text.isEmpty())
        return extent;
    const QFontMetricsF fm(f, device);
    const double left = dx(x);
    const double top = dy(y - extent.height() / 2);
    // Where a text is set over the foot of a barcode, the bars give way to it, as they did on
    // the printed tickets: the text stays readable and the bars above it still scan.
    const QRectF cell(left, top, fm.horizontalAdvance(text), dy(extent.height()));
    for (const QRectF& bars : barAreas)
        if (cell.intersects(bars))
            painter.fillRect(cell.intersected(bars), painter.background());
    const QFont previous = painter.font();
    painter.setFont(f);
    painter.drawText(QPointF(left, top + fm.ascent()), text);
    painter.setFont(previous);
    return extent;
}

void QPainterSurface::Line(int x1, int y1, int x2, int y2)
{
    painter.drawLine(QPointF(dx(x1), dy(y1)), QPointF(dx(x2), dy(y2)));
}

void QPainterSurface::Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect)
{
    // A rectangle reaching past the printable area is cut back to it, so that the whole
    // symbol is printed, if smaller.
    const double left = dx(std::max(rect.left, 0));
    const double right = dx(std::min(rect.right, width));
    const double top = dy(std::max(rect.top, 0));
    const double bottom = dy(std::min(rect.bottom, height));
    if (right <= left || bottom <= top)
        return;
    const BarcodeBars code = BarcodeBars::Encode(symbology, data);
    if (!code.ok) {
        // Nothing readable can be drawn: mark the place so that the gap is noticed.
        const QBrush brush = painter.brush();
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        painter.setBrush(brush);
        return;
    }
    // The symbol starts at the rectangle's left edge, where the ticket places it.
    const double scale = std::min((right - left) / code.width, kMaxModule * sx);
    const QBrush ink(painter.pen().color());
    double first = right;
    double last = left;
    for (const BarcodeBars::Bar& bar : code.bars) {
        // Bar edges on whole device pixels keep bar and space widths even on a printer.
        const double a = std::round(left + bar.x * scale);
        const double b = std::max(a + 1.0, std::round(left + (bar.x + bar.width) * scale));
        painter.fillRect(QRectF(QPointF(a, top), QPointF(b, bottom)), ink);
        first = std::min(first, a);
        last = std::max(last, b);
    }
    barAreas.emplace_back(QPointF(first, top), QPointF(last, bottom));
}
