#include "SupplementTicket.h"

#include "Latin1.h"
#include "ProductionRecord.h"
#include "TicketFonts.h"
#include "TicketSurface.h"

#include <algorithm>

namespace {

constexpr int kMargin = 200;     // left and right margin, as on the pallet ticket
constexpr int kTop = 250;
constexpr int kGap = 30;
constexpr int kModule = 50;      // barcode width per character
constexpr int kBarHeight = 150;
constexpr int kValueColumn = 650;

void DrawBarcode(TicketSurface& dc, const QString& text, int x, int y, int maxWidth)
{
    if (text.isEmpty())
        return;
    // Code 128 reads any text; the rectangle grows with the text as on the pallet ticket,
    // up to the edge of the printable area.
    const int width = std::min(static_cast<int>(text.size()) * kModule, maxWidth);
    dc.Barcode(BarcodeSymbology::Code23, text.toLatin1(), TicketRect{x, y, x + width, y + kBarHeight});
}

// The largest of the fonts, from `wanted` down, in which the text fits the width.
TicketFont Fitting(TicketSurface& dc, const QString& text, const TicketFont& wanted, const TicketFonts& fonts,
                   int width)
{
    for (const TicketFont& font : {wanted, fonts.medium, fonts.normal})
        if (font.height <= wanted.height && dc.Measure(text, font).width() <= width)
            return font;
    return fonts.small;
}

} // namespace

void SupplementTicket::Draw(TicketSurface& dc, const ProductionRecord& record)
{
    const TicketFonts fonts = TicketFonts::Derive();
    const int right = dc.Width() - kMargin;
    const int valueWidth = right - kValueColumn;
    const int top = kTop;
    int y = top;

    // One line: the label on the left, the value in its column, both centred on the line.
    const auto row = [&](const QString& label, const QString& value, const TicketFont& wanted) {
        const TicketFont font = Fitting(dc, value, wanted, fonts, valueWidth);
        y += font.height / 2;
        if (!label.isEmpty())
            dc.Text(kMargin, y, label, fonts.normal);
        dc.Text(kValueColumn, y, value, font);
        y += font.height / 2 + kGap;
    };

    y += fonts.title.height / 2;
    dc.Text(kMargin, y, QStringLiteral("Zusatzzettel"), fonts.title);
    y += fonts.title.height / 2 + kGap;
    dc.Line(kMargin, y, right, y);
    y += 2 * kGap;

    row(QStringLiteral("Auftrag:"), QString::number(record.jobNumber), fonts.bold);

    // Article: number large and as barcode, then its text
    const QString article = fromFixed(record.articleNumber);
    row(QStringLiteral("Material:"), article, fonts.big);
    DrawBarcode(dc, article, kValueColumn, y, valueWidth);
    y += (article.isEmpty() ? 0 : kBarHeight + kGap);
    row(QString(), fromFixed(record.articleText), fonts.medium);

    const bool haveFormat = record.plateFormat1 != 0 || record.plateFormat2 != 0;
    row(QStringLiteral("Format:"),
        haveFormat ? QStringLiteral("%1 x %2").arg(record.plateFormat1).arg(record.plateFormat2) : QStringLiteral("-"),
        fonts.bold);

    // Batch, as text and barcode
    const QString batch = fromFixed(record.barcode.batch);
    row(QStringLiteral("Charge:"), batch.isEmpty() ? QStringLiteral("-") : batch, fonts.medium);
    DrawBarcode(dc, batch, kValueColumn, y, valueWidth);
    y += (batch.isEmpty() ? 0 : kBarHeight + kGap);

    row(QStringLiteral("Prozessauftrag:"), fromFixed(record.processOrder), fonts.medium);
    y += fonts.bold.height / 2;
    dc.Text(kMargin, y, QStringLiteral("Fertigstellung:"), fonts.normal);
    if (record.completionDate != 0)
        dc.Date(kValueColumn, y, record.completionDate, fonts.bold);
    y += fonts.bold.height / 2 + 2 * kGap;

    // The number the supplement stands for, the largest thing on the page
    dc.Line(kMargin, y, right, y);
    y += 2 * kGap;
    row(QStringLiteral("Platten:"), QString::number(record.supplementPlates), fonts.big);

    dc.Box(kMargin - kGap, top - kGap, right + kGap, y);
}
