#pragma once
// A label drawn as ZPL II for a label printer. Positions in 0.1 mm become printer dots; the
// printer works in whole dots per millimetre (203 dpi: 8, 300 dpi: 12, 600 dpi: 24). Texts
// are set in the printer's scalable font 0, lines and boxes with ^GB, barcodes with the
// printer's own symbologies (^BC Code 128, ^B2 interleaved 2 of 5) without interpretation line.
//
// Texts are UTF-8 (^CI28), and every field's data goes through ^FH hex escapes: printable
// ASCII stays as it is, everything else (umlauts, control characters) and the three
// characters the printer would act on (^ starts a command, ~ a control command that runs
// at once, _ is the hex marker) become _XX. A text from the database therefore cannot change
// or add a command, and the stream itself is plain 7-bit ASCII on any line.
#include "TicketSurface.h"

#include <QByteArray>

class ZplSurface final : public TicketSurface {
public:
    static constexpr int kDefaultDpi = 203;

    // A label of `width` x `height` (0.1 mm) for a printer of `dpi` dots per inch; values
    // outside 100..1200 dpi take the default.
    ZplSurface(int width, int height, int dpi = kDefaultDpi);

    int Width() const override { return width; }
    int Height() const override { return height; }
    // Widths follow the advance widths of font 0, with a small reserve, so that a text
    // measured to fit does fit on the printer.
    QSize Measure(const QString& text, const TicketFont& font) override;
    QSize Text(int x, int y, const QString& text, const TicketFont& font) override;
    // Centred and right-aligned texts are aligned by the printer in a one-line field block (^FB).
    QSize TextIn(int left, int right, int y, const QString& text, const TicketFont& font, TextAlign align) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Box(int x1, int y1, int x2, int y2) override;
    void Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect) override;

    // The complete label: ^XA, encoding, width, length, every field drawn so far, ^PQ with
    // the number of copies (at least 1), ^XZ.
    QByteArray Label(int copies) const;

    int DotsPerMm() const { return dpmm; }
    int Dots(int tenths) const;

    // ^FH field data of a text (see above).
    static QByteArray FieldData(const QString& text);

    // Thickness of lines and box edges, 0.1 mm.
    static constexpr int kLineTenths = 3;
    // Widest barcode module, 0.1 mm (as on the painted surface).
    static constexpr int kMaxModuleTenths = 4;

private:
    void field(int x, int y, const QByteArray& commands);

    int width;
    int height;
    int dpmm;
    QByteArray fields;
};
