#pragma once
// A surface that draws nothing and records every call with its arguments, for tests of the
// ticket layout. Its metric is deterministic and font-free, so layout positions do not depend
// on the fonts installed: a text is (number of characters x font width) wide and exactly the
// font's cell height high.
#include "TicketSurface.h"

#include <optional>
#include <vector>

class RecordingSurface final : public TicketSurface {
public:
    enum class Op { Measure, Text, Date, Line, Box, Barcode };

    struct Call {
        Op op = Op::Text;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text/Date: x1, y1; Line/Box: both corners
        QString text;                          // Measure, Text, Date (the formatted date)
        TicketFont font;                       // Measure, Text, Date
        QSize extent;                          // what Measure/Text/Date answered
        int64_t time = 0;                      // Date
        BarcodeSymbology symbology = BarcodeSymbology::Code23;  // Barcode
        QByteArray data;                       // Barcode
        TicketRect rect;                       // Barcode
    };

    // Defaults: the printable area of A4 on a printer with 5 mm margins.
    explicit RecordingSurface(int width = 2000, int height = 2870);

    int Width() const override { return width; }
    int Height() const override { return height; }
    QSize Measure(const QString& text, const TicketFont& font) override;
    QSize Text(int x, int y, const QString& text, const TicketFont& font) override;
    QSize Date(int x, int y, int64_t time, const TicketFont& font) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Box(int x1, int y1, int x2, int y2) override;
    void Barcode(BarcodeSymbology symbology, const QByteArray& data, const TicketRect& rect) override;

    static QSize Metric(const QString& text, const TicketFont& font);

    const std::vector<Call>& calls() const { return log; }
    std::vector<Call> calls(Op op) const;
    // The first Text call that drew exactly `text`, if any.
    std::optional<Call> text(const QString& text) const;
    // Every text drawn by Text or Date, in order.
    QStringList drawnTexts() const;
    void clear() { log.clear(); }

private:
    int width;
    int height;
    std::vector<Call> log;
};
