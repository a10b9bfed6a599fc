#pragma once
// One drawing of the pallet ticket: the blocks of the page from the marker line at the top to
// the two barcode boxes at the bottom right, drawn in order with one cursor. Several blocks
// space themselves by the extent the block before them measured last; that is kept, so that
// the tickets come out exactly as they always have.
#include "TicketFonts.h"
#include "TicketGeometry.h"

#include <QDateTime>
#include <QSize>
#include <QString>

class CPrintList;
struct ProductionRecord;
struct TicketSettings;
class TicketSurface;

class TicketPage {
public:
    TicketPage(TicketSurface& surface, const TicketFonts& fonts, const TicketSettings& settings,
               const CPrintList& list, const ProductionRecord& record, const QDateTime& now);

    void Draw();

private:
    // The done entries of one batch in a row, as one line of the batch table shows them.
    struct BatchRow {
        QString batch;
        QString quarterHours;
        qint64 packages = 0;
    };

    void DrawHead();
    void DrawMarkerLine();
    void DrawTitle();
    void DrawPalletLine();
    void DrawArticle();
    void DrawPackaging();
    void DrawColumnText(int atY, int element);
    void DrawPackagingText(const QString& text, const TicketFont& font);
    void DrawTableHeader();
    void DrawBatchTable();
    void DrawBatchRow(const BatchRow& row, bool last);
    void DrawTableFoot();
    void DrawBottomBlock();
    void DrawProcessOrder();
    void DrawCompletion();
    void DrawPackingStamp();
    void DrawProductionDate();
    void DrawBarcodeBoxes();
    void DrawExpiryBox();
    void DrawQuarterHourBox();

    // Measures the text and draws it centred on `centre`; the measured extent is stored.
    void Centred(int centre, int y, const QString& text, const TicketFont& font);
    // The last entry's year with its century: the list keeps two digits.
    qint64 ProductionYear() const;

    TicketSurface& dc;
    const TicketFonts& fonts;
    const TicketSettings& settings;
    const CPrintList& list;
    const ProductionRecord& record;
    const QDateTime now;
    const QString articleNumber;
    const TicketGeometry page;

    int x = 0;
    int y = 0;
    QSize extent;  // the extent stored last
    int barcodeHeight = TicketGeometry::kBarcodeHeight;
    qint64 platesTotal = 0;
    qint64 mainQuarterHour = 0;  // quarter hour of the done entry with the most packages
    qint64 mainQuarterCount = 0;
};
