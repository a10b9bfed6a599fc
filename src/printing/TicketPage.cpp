#include "TicketPage.h"

#include "CPrintList.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "TicketLayout.h"
#include "TicketSettings.h"
#include "TicketSurface.h"

#include <QDate>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kLeftMargin = TicketGeometry::kLeftMargin;
constexpr int kGap = TicketGeometry::kGap;
constexpr int kLineSpacing = TicketGeometry::kLineSpacing;
constexpr int kModuleWidth = TicketGeometry::kModuleWidth;
constexpr int kWideModuleWidth = TicketGeometry::kWideModuleWidth;
constexpr int kOffPage = 1 << 24;  // far below any page

int truncated(double value)
{
    return static_cast<int>(value);
}

int length(const QString& text)
{
    return static_cast<int>(text.size());
}

bool evenDigits(const QString& text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The text as a barcode into the rectangle (x, y - h) .. (x + length * w, y): interleaved
// 2 of 5 for an even number of digits (an empty text counts as such), Code 128 otherwise.
void barcode(TicketSurface& dc, const QString& text, int x, int y, int w, int h)
{
    const BarcodeSymbology symbology = evenDigits(text) ? BarcodeSymbology::Code25 : BarcodeSymbology::Code23;
    const qint64 right = x + static_cast<qint64>(text.size()) * w;
    dc.Barcode(symbology, text.toLatin1(), TicketRect{x, y - h, static_cast<int>(qMin<qint64>(right, 1 << 30)), y});
}

// The font, narrowed just enough that the text is at most `maxWidth` wide. Only texts that
// would otherwise run off the page, into a box edge or into the next column are narrowed;
// height and position stay as they are.
TicketFont fitted(TicketSurface& dc, const QString& text, const TicketFont& font, int maxWidth)
{
    if (text.isEmpty() || maxWidth <= 0)
        return font;
    const int cx = dc.Measure(text, font).width();
    if (cx <= maxWidth)
        return font;
    TicketFont narrow = font;
    narrow.width = std::max(1, static_cast<int>(static_cast<qint64>(font.width) * maxWidth / cx));
    for (int i = 0; i < 8 && narrow.width > 1 && dc.Measure(text, narrow).width() > maxWidth; ++i)
        --narrow.width;
    return narrow;
}

QString number(qint64 n)
{
    return QString::number(n);
}

// Counts from a damaged list can be anything; sums saturate instead of overflowing.
qint64 times(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? INT64_MIN : INT64_MAX) : r;
}

qint64 plus(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? (b < 0 ? INT64_MIN : INT64_MAX) : r;
}
} // namespace

TicketPage::TicketPage(TicketSurface& surface, const TicketFonts& fonts, const TicketSettings& settings,
                       const CPrintList& list, const ProductionRecord& record, const QDateTime& now)
    : dc(surface)
    , fonts(fonts)
    , settings(settings)
    , list(list)
    , record(record)
    , now(now)
    , articleNumber(fromFixed(record.articleNumber))
    , page(TicketGeometry::Of(surface.Width(), surface.Height(), settings.TicketMarkLineY, length(articleNumber)))
{
}

void TicketPage::Draw()
{
    x = kLeftMargin;
    y = page.firstLine;
    DrawHead();
    DrawArticle();
    DrawPackaging();
    DrawTableHeader();
    if (!list.entries.empty())
        DrawBatchTable();
    DrawBottomBlock();
}

// Marker line, title and pallet line.
void TicketPage::DrawHead()
{
    DrawMarkerLine();
    DrawTitle();
    DrawPalletLine();
}

// Always the box with process order, oven mix and completion date; the packing stamp, the
// production date and the barcode boxes only for a list with entries.
void TicketPage::DrawBottomBlock()
{
    DrawProcessOrder();
    DrawCompletion();
    if (list.entries.empty())
        return;
    DrawPackingStamp();
    DrawProductionDate();
    DrawBarcodeBoxes();
}

// Expiry date (for goods with a shelf life) and main quarter hour, at the bottom right.
void TicketPage::DrawBarcodeBoxes()
{
    y = page.sideBoxTop;
    x = page.sideBoxLeft;
    barcodeHeight = 2 * barcodeHeight / 3;
    if (record.shelfLife != 0)
        DrawExpiryBox();
    DrawQuarterHourBox();
}

void TicketPage::Centred(int centre, int atY, const QString& text, const TicketFont& font)
{
    extent = dc.Measure(text, font);
    dc.Text(centre - extent.width() / 2, atY, text, font);
}

// The marker line and its note, above the first line position.
void TicketPage::DrawMarkerLine()
{
    const QString& note = settings.TicketMarkLineText;
    const TicketFont font = fitted(dc, note, fonts.small, page.width - 2 * kLeftMargin);
    extent = dc.Measure(note, font);
    extent = dc.Text(page.width / 2 - extent.width() / 2, y - 5 * extent.height(), note, font);
    const int lineY = y - 4 * extent.height();
    dc.Line(kLeftMargin, lineY, page.width - kLeftMargin, lineY);
}

void TicketPage::DrawTitle()
{
    extent = dc.Text(kLeftMargin, y, QStringLiteral("Stückliste Palette"), fonts.title);
    y += extent.height() + kLineSpacing;
}

// The pallet number in large type with its barcode beside it, or what the ticket is instead.
void TicketPage::DrawPalletLine()
{
    const bool numbered = list.palletCode > 0;
    const QString text = TicketLayout::PalletText(list.palletCode, list.machineNumber, fromFixed(list.ticketTitle));
    x = page.valueColumn;
    extent = dc.Text(x, y, text, numbered ? fonts.big : fitted(dc, text, fonts.big, page.textRight - x));
    x += extent.width() + kGap;
    y += 3 * kLineSpacing + barcodeHeight / 2;
    if (numbered)
        barcode(dc, text, x, y, kWideModuleWidth, barcodeHeight);
    y += barcodeHeight + 3 * kLineSpacing;
    x = page.barcodeLeft;
}

// The article number as barcode and in large type, "Material:" and the article text.
void TicketPage::DrawArticle()
{
    barcode(dc, articleNumber, x - page.articleShift, y, kModuleWidth, barcodeHeight);
    y += kLineSpacing - barcodeHeight;
    x = page.centreRight - page.articleShift;
    extent = dc.Text(x, y, QStringLiteral("Material:"), fonts.normal);
    y += 6 * kLineSpacing + truncated(1.5 * extent.height());
    const QString articleText = fromFixed(record.articleText);
    extent = dc.Text(x, y, articleText, fitted(dc, articleText, fonts.medium, page.textRight - x));
    y += barcodeHeight + kLineSpacing;
    const TicketFont& font = length(articleNumber) <= TicketGeometry::kLongArticleNumber ? fonts.big : fonts.bigNarrow;
    const int left = kLeftMargin - 2 * page.articleShift;
    extent = dc.Text(left, y, articleNumber, fitted(dc, articleNumber, font, page.textRight - left));
    y += extent.height();
}

// The packaging data: ticket texts and packing figures on the left, the record's column texts
// on the right. The column texts are printed whether or not the ticket texts beside them are
// set; an empty ticket text leaves the spacing of the line before it.
void TicketPage::DrawPackaging()
{
    extent = dc.Text(kLeftMargin, y, QStringLiteral("Verpackung"), fonts.underlined);
    DrawColumnText(y, 1);
    y += extent.height() + 4 * kLineSpacing;

    if (!fixedtext::empty(record.ticketText1))
        DrawPackagingText(fromFixed(record.ticketText1), fonts.normal);
    DrawColumnText(y + kLineSpacing, 2);
    y += extent.height() + 2 * kLineSpacing;

    if (!fixedtext::empty(record.ticketText2))
        DrawPackagingText(fromFixed(record.ticketText2), fonts.bold);
    DrawColumnText(y + 2 * kLineSpacing, 3);
    y += extent.height() + 2 * kLineSpacing;

    const QString perPallet = list.packagesPerPallet > 1
        ? QString::asprintf("%4lld Platten pro Palette",
                            static_cast<long long>(list.packagesPerPallet) * list.platesPerPackage)
        : QString::asprintf("%4d Pakete pro Container", list.packagesPerPallet);
    extent = dc.Text(kLeftMargin + kGap, y, perPallet, fonts.bold);
    DrawColumnText(y + 3 * kLineSpacing, 4);
    y += extent.height() + 2 * kLineSpacing;

    const QString perPackage = QString::asprintf("%6d Platten pro Paket", list.platesPerPackage);
    extent = dc.Text(kLeftMargin + kGap, y, perPackage, fonts.bold);
    y += 2 * extent.height() + kLineSpacing;
}

void TicketPage::DrawColumnText(int atY, int element)
{
    const QString text = fromFixed(record.columnTexts[element]);
    dc.Text(page.centreLeft, atY, text, fitted(dc, text, fonts.medium, page.textRight - page.centreLeft));
}

// A ticket text in the left column, narrowed to stay clear of the column texts.
void TicketPage::DrawPackagingText(const QString& text, const TicketFont& font)
{
    const int left = kLeftMargin + kGap;
    extent = dc.Text(left, y, text, fitted(dc, text, font, page.centreLeft - kGap - left));
}

void TicketPage::DrawTableHeader()
{
    extent = dc.Text(kLeftMargin, y, QStringLiteral("Batches"), fonts.normal);
    Centred(page.quarterColumn, y, QStringLiteral("1/4-Stunden"), fonts.normal);
    const QString quantity = list.packagesPerPallet > 1 ? QStringLiteral("Pakete x Stück") : QStringLiteral("  Stück");
    Centred(page.quantityColumn, y, quantity, fonts.normal);
    Centred(page.totalColumn, y, QStringLiteral("gesamt"), fonts.normal);
    y += extent.height();
    dc.Line(page.ruleLeft, y, page.ruleRight, y);
    y += extent.height() + barcodeHeight;
    barcodeHeight = 3 * barcodeHeight / 4;
}

// One row per run of done entries of the same batch, in list order. The table opens with the
// first entry's batch, done or not, so an open first entry of another batch shows as an empty
// row. Entries without a batch are grouped under " - ", the text their row shows; taken
// literally they would open a new row each and lose the count before them.
void TicketPage::DrawBatchTable()
{
    BatchRow row{fromFixed(list.entries.front().batch), QString(), 0};
    for (const BarcodeFields& e : list.entries) {
        if (!e.done)
            continue;
        const QString quarter = number(e.quarterHour);
        if (e.packageCount > mainQuarterCount
            || (e.packageCount == mainQuarterCount && e.quarterHour > mainQuarterHour)) {
            mainQuarterCount = e.packageCount;
            mainQuarterHour = e.quarterHour;
        }
        QString batch = fromFixed(e.batch);
        if (batch.isEmpty())
            batch = QStringLiteral(" - ");
        if (row.batch.isEmpty()) {
            row = {batch, quarter, e.packageCount};
        } else if (row.batch != batch) {
            DrawBatchRow(row, false);
            row = {batch, quarter, e.packageCount};
        } else {
            if (!row.quarterHours.contains(quarter)) {
                if (!row.quarterHours.isEmpty())
                    row.quarterHours += QLatin1Char('/');
                row.quarterHours += quarter;
            }
            row.packages = plus(row.packages, e.packageCount);
        }
    }
    if (!row.batch.isEmpty())
        DrawBatchRow(row, true);
    DrawTableFoot();
}

// Batch as barcode and text, its quarter hours, packages and plates. The last row takes the
// packages per pallet from the list, the rows above it from the record.
void TicketPage::DrawBatchRow(const BatchRow& row, bool last)
{
    const QString& batch = row.batch;
    barcode(dc, batch, page.barcodeLeft, y - barcodeHeight / 3, kWideModuleWidth, barcodeHeight);
    extent = dc.Measure(batch, fonts.medium);
    dc.Text(kLeftMargin + (length(batch) * kModuleWidth - extent.width()) / 2, y - barcodeHeight / 4, batch,
            fonts.medium);
    // A long quarter-hour list is narrowed to stay clear of the batch barcode on its left and
    // the quantity on its right.
    const int quarterWidth = 2 * ((page.quantityColumn - 4 * kGap) - page.quarterColumn);
    const TicketFont quarterFont = fitted(dc, row.quarterHours, fonts.normal, quarterWidth);
    extent = dc.Measure(row.quarterHours, quarterFont);
    y += extent.height() - barcodeHeight;
    dc.Text(page.quarterColumn - extent.width() / 2, y, row.quarterHours, quarterFont);
    QString quantity;
    if (list.packagesPerPallet > 1)
        quantity = QStringLiteral("%1 x %2").arg(row.packages).arg(list.platesPerPackage);
    else if (last)
        quantity = QStringLiteral("%1 x %2").arg(list.packagesPerPallet).arg(row.packages);
    else
        quantity = number(row.packages);
    Centred(page.quantityColumn, y, quantity, fonts.bold);
    const int perPallet = last ? list.packagesPerPallet : record.packagesPerPallet;
    const qint64 plates = perPallet > 1 ? times(row.packages, list.platesPerPackage) : row.packages;
    Centred(page.totalColumn, y, number(plates), fonts.bold);
    platesTotal = plus(platesTotal, plates);
    // Rows of an absurdly long list run off the page; the cursor stays bounded there.
    y = std::min(y + (last ? 4 : 3) * (extent.height() + kLineSpacing) + barcodeHeight, kOffPage);
}

// The closing rule, the line for the packer's check and the sum of plates.
void TicketPage::DrawTableFoot()
{
    y -= barcodeHeight / 2;
    dc.Line(page.ruleLeft, y, page.ruleRight, y);
    const QString checked = QStringLiteral("Verpackung geprüft: ___________________________");
    extent = dc.Measure(checked, fonts.normal);
    y += extent.height();
    dc.Text(kLeftMargin, y + extent.height(), checked, fonts.normal);
    Centred(page.quantityColumn, y, QStringLiteral("Summe"), fonts.normal);
    Centred(page.totalColumn, y, number(platesTotal), fonts.normal);
}

// The bottom box with the process order as text and barcode and the oven mix beside it.
void TicketPage::DrawProcessOrder()
{
    y = page.bottomBoxTop;
    dc.Box(page.bottomBoxLeft, y, page.bottomBoxRight, page.bottomBoxBottom);
    const QString processOrder = fromFixed(record.processOrder);
    const QString orderLabel = QStringLiteral("Prozessauftrag:");
    extent = dc.Measure(orderLabel, fonts.normal);
    y += extent.height() + kLineSpacing + 4;
    dc.Text(kLeftMargin, y, orderLabel, fonts.normal);
    // "Oven-Mix" is placed by its width in the medium font and drawn in the normal one.
    const QString ovenLabel = QStringLiteral("Oven-Mix");
    const int ovenLabelCentre = page.quantityColumn - 5 * kGap;
    const int ovenLeft = ovenLabelCentre - dc.Measure(ovenLabel, fonts.medium).width() / 2;
    const TicketFont orderFont = fitted(dc, processOrder, fonts.medium, ovenLeft - kGap - page.valueColumn);
    dc.Text(page.valueColumn, y - kLineSpacing, processOrder, orderFont);
    extent = dc.Measure(ovenLabel, fonts.medium);
    dc.Text(ovenLabelCentre - extent.width() / 2, y, ovenLabel, fonts.normal);
    const QString ovenMix = fromFixed(record.ovenMix);
    extent = dc.Measure(ovenMix, fonts.bold);
    dc.Text(page.quantityColumn - 6 * kGap - extent.width() / 2, y + extent.height() + kLineSpacing, ovenMix,
            fonts.bold);
    extent = dc.Measure(ovenLabel, fonts.bold);
    y += truncated(0.65 * barcodeHeight + kLineSpacing);
    barcode(dc, processOrder, page.valueColumn - 20, y, kModuleWidth, truncated(0.5 * barcodeHeight));
}

// Completion date and the label of the packing stamp.
void TicketPage::DrawCompletion()
{
    y += extent.height();
    const QString completionLabel = QStringLiteral("Fertigstellung:");
    dc.Text(kLeftMargin, y, completionLabel, fonts.normal);
    dc.Date(page.valueColumn, y, record.completionDate, fonts.bold);
    extent = dc.Measure(completionLabel, fonts.bold);
    y += extent.height() + kLineSpacing;
    dc.Text(kLeftMargin, y, QStringLiteral("Verpackung:"), fonts.normal);
}

// When, by whom, what and (on multi-stack stations) from which stack the pallet was packed.
void TicketPage::DrawPackingStamp()
{
    QString code = fromFixed(record.connectionCode);
    if (code.size() < 3)
        code.prepend(QString(3 - code.size(), QLatin1Char('0')));
    QString stack;
    if (settings.AppType == 2 || settings.AppType == 3 || settings.AppType == 4)
        stack = QStringLiteral("/ Ableger: %1").arg(static_cast<qint64>(list.stackIndex) + 1);
    const QDate today = now.date();
    const QTime time = now.time();
    const QString stamp = QString::asprintf("%02d.%02d.%02d / %02d:%02d / ", today.day(), today.month(),
                                            today.year() % 100, time.hour(), time.minute())
        + code + QStringLiteral(" / ") + fromFixed(record.productionText) + QLatin1Char(' ') + stack;
    // The stamp stays inside the bottom box.
    const TicketFont font = fitted(dc, stamp, fonts.bold, page.bottomBoxRight - kLineSpacing - page.valueColumn);
    dc.Text(page.valueColumn, y, stamp, font);
    extent = dc.Measure(stamp, font);
    y += extent.height() + kLineSpacing;
}

// The production date of the last entry, in title type.
void TicketPage::DrawProductionDate()
{
    dc.Text(kLeftMargin, y, QStringLiteral("Produktion:"), fonts.normal);
    const BarcodeFields& last = list.entries.back();
    const QString date = QString::asprintf("%02d.%02d.%02lld", last.day, last.month,
                                           static_cast<long long>(ProductionYear()));
    extent = dc.Measure(date, fonts.normal);
    dc.Text(page.valueColumn, y + extent.height(), date, fonts.title);
}

qint64 TicketPage::ProductionYear() const
{
    qint64 year = list.entries.back().year;
    if (year <= 1900)
        year += 2000;
    return year;
}

// Month and year of expiry as text and barcode, counted from the last entry's date.
void TicketPage::DrawExpiryBox()
{
    const BarcodeFields& last = list.entries.back();
    const TicketLayout::Expiry expiry =
        TicketLayout::ExpiryOf(last.day, last.month, ProductionYear(), record.shelfLife, record.shelfLifeUnit);
    dc.Box(x, y, page.sideBoxRight, y + truncated(1.5 * (extent.height() + kLineSpacing)));
    y += extent.height() - kLineSpacing;
    Centred(page.totalColumn, y, QStringLiteral("Verfallsdatum"), fonts.normal);
    y += extent.height() + barcodeHeight;
    const QString text = QString::asprintf("%02lld%04lld", static_cast<long long>(expiry.month),
                                           static_cast<long long>(expiry.year));
    const int barsWidth = length(text) * kModuleWidth;
    barcode(dc, text, page.totalColumn - barsWidth / 2, y, kModuleWidth, barcodeHeight);
    extent = dc.Measure(text, fonts.bold);
    dc.Text(page.totalColumn + (length(text) * kModuleWidth - extent.width() - barsWidth) / 2,
            y - barcodeHeight / 2 + extent.height(), text, fonts.bold);
    y += extent.height();
}

// The pallet's main quarter hour as text and a barcode of double-width modules.
void TicketPage::DrawQuarterHourBox()
{
    dc.Box(x, y, page.sideBoxRight, y + truncated(1.5 * (extent.height() + kLineSpacing)));
    y += extent.height() - kLineSpacing;
    Centred(page.totalColumn, y, QStringLiteral("Viertelstunde"), fonts.normal);
    y += extent.height() + barcodeHeight + kLineSpacing;
    const QString text = QString::asprintf("%02lld", static_cast<long long>(mainQuarterHour));
    const int barsWidth = length(text) * kModuleWidth;
    barcode(dc, text, page.totalColumn - barsWidth, y, 2 * kModuleWidth, barcodeHeight);
    extent = dc.Measure(text, fonts.bold);
    dc.Text(page.totalColumn + (length(text) * kModuleWidth - extent.width() - barsWidth) / 2,
            y - barcodeHeight / 2 + extent.height(), text, fonts.bold);
}
