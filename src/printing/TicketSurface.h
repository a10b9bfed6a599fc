#pragma once
// The drawing surface of the pallet ticket. Every position is in 0.1 mm, x to the right and
// y down from the top-left corner of the printable area.
#include "TicketFont.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>

// Rectangle in 0.1 mm; right and bottom are the far edges (not the last unit inside).
struct TicketRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const TicketRect&, const TicketRect&) = default;
};

// Where a text sits between the two edges given to TicketSurface::TextIn.
enum class TextAlign { Left, Center, Right };

// The ticket's two barcode kinds, by the codes the ticket has always used.
enum class BarcodeSymbology {
    Code25 = 25,  // interleaved 2 of 5: an even number of digits
    Code23 = 23,  // any text (Code 128)
};

class TicketSurface {
public:
    virtual ~TicketSurface() = default;

    // Size of the printable area in 0.1 mm (whole millimetres times 10).
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Extent of the text in the font: cx its advance width, cy the font's cell height.
    virtual QSize Measure(const QString& text, const TicketFont& font) = 0;
    // Draws the text with its top-left corner at (x, y - cy/2), i.e. centred vertically on y,
    // and returns its extent.
    virtual QSize Text(int x, int y, const QString& text, const TicketFont& font) = 0;
    // The local date of `time` (seconds since 1970) as "dd.MM.yyyy", drawn like Text.
    virtual QSize Date(int x, int y, int64_t time, const TicketFont& font);
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // Top, right, bottom and left edge, in that order.
    virtual void Box(int x1, int y1, int x2, int y2);
    // Draws `data` in the symbology, fitted into the rectangle.
    virtual void Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect) = 0;
    // Draws the text like Text, placed between `left` and `right` as `align` says. The text is
    // expected to fit; it is not cut. Here it is measured and placed with Text; a surface
    // that can align by itself (a label printer) does so, and its own metric errors then
    // cannot push a centred or right-aligned text off its place.
    virtual QSize TextIn(int left, int right, int y, const QString& text, const TicketFont& font, TextAlign align);

    static QString DateText(int64_t time);
};
