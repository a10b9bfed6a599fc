#pragma once
// The ticket surface on any paint device: printer, PDF or preview. Positions in 0.1 mm are
// mapped to the device's resolution here, so fonts and bars are placed at full device
// precision. The painter's origin is taken as the top-left of the printable area (as QPrinter
// and QPdfWriter set it up); pen, text colour and background mode are the painter's own.
#include "TicketSurface.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <vector>

class QPainter;
class QPaintDevice;

class QPainterSurface final : public TicketSurface {
public:
    // `painter` must be active; its state is saved here and restored by the destructor.
    explicit QPainterSurface(QPainter& painter);
    ~QPainterSurface() override;
    QPainterSurface(const QPainterSurface&) = delete;
    QPainterSurface& operator=(const QPainterSurface&) = delete;

    int Width() const override { return width; }
    int Height() const override { return height; }
    QSize Measure(const QString& text, const TicketFont& font) override;
    QSize Text(int x, int y, const QString& text, const TicketFont& font) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect) override;

    // Widest module a barcode is stretched to (0.1 mm): wider bars read no better, and a
    // symbol kept compact leaves the text beside its rectangle clear.
    static constexpr double kMaxModule = 4.0;

    // The device font for a ticket font: face "Arial" (or what the system maps it to), pixel
    // size and horizontal stretch chosen so that cell height and average character width come
    // out as requested.
    QFont DeviceFont(const TicketFont& font);

private:
    double dx(int x) const { return x * sx; }
    double dy(int y) const { return y * sy; }

    QPainter& painter;
    QPaintDevice* device;
    double sx = 1;
    double sy = 1;
    int width = 0;
    int height = 0;
    QHash<quint64, QFont> fonts;
    std::vector<QRectF> barAreas;  // device extents of the bars drawn so far
};
