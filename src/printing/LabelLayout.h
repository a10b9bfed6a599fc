#pragma once
// The package label of a station without inkjet: the package code as a Code 128 barcode a
// hand scanner reads, and in plain text the code, job, article number and text, batch, date
// and quarter hour of the package, the station's name and the additional texts of its
// machine record. One layout for every surface: the label printer's ZPL and a picture.
//
// The type code chooses the layout (its low 16 bits):
//   1                       100 x 50 mm, compact: room for two lines of additional texts
//   2 and any other value   100 x 70 mm (the station's default type)
//   + 8                     adds the process order line ("Prozessauftrag") below the batch
#include "TicketFont.h"

#include <QByteArray>
#include <QImage>
#include <QString>

struct MachineRecord;
struct ProductionRecord;
class TicketSurface;

class LabelLayout {
public:
    static constexpr int kCompact = 1;
    static constexpr int kStandard = 2;
    static constexpr int kPartNumberLine = 8;

    struct Size {
        int width = 0;   // 0.1 mm
        int height = 0;
    };
    static Size SizeOf(int typeCode);
    static bool HasPartNumberLine(int typeCode) { return (typeCode & kPartNumberLine) != 0; }

    // Draws the label of the record's package (its `barcode`) onto a surface of SizeOf().
    static void Draw(TicketSurface& surface, const MachineRecord& machine, const ProductionRecord& record,
                     int typeCode);

    // The text and font that fit into `maxWidth`: the font narrowed down to kNarrowest of its
    // width, then, if it still does not fit, the text cut and ended with "...".
    struct Fitted {
        QString text;
        TicketFont font;
    };
    static Fitted Fit(TicketSurface& surface, const QString& text, const TicketFont& font, int maxWidth);
    static constexpr double kNarrowest = 0.6;

    // "05.03.2024" from the package's day, month and two-digit year.
    static QString DateText(int day, int month, int year);
    // "40 (10:00-10:15)" for quarter hour 40; the plain number outside 0..95.
    static QString QuarterHourText(int quarterHour);
};

// The label as ZPL II for a printer of `dpi`, `count` copies (at least one).
QByteArray LabelZpl(const MachineRecord& machine, const ProductionRecord& record, int count, int typeCode,
                    int dpi = 203);
// The label as a picture at the printer's resolution: white, black print, the printer's
// whole dots per millimetre.
QImage LabelImage(const MachineRecord& machine, const ProductionRecord& record, int typeCode, int dpi = 203);
// LabelImage as a PNG file's bytes (grey scale); empty if it cannot be encoded.
QByteArray LabelPng(const MachineRecord& machine, const ProductionRecord& record, int typeCode, int dpi = 203);
