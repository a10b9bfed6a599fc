#include "TicketLayout.h"

#include "CPrintList.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "TicketSurface.h"

#include <QDate>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int X0 = 200;  // left margin
constexpr int BW = 50;   // barcode module width per character
constexpr int G = 30;    // gap
constexpr int L = 5;     // line spacing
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

TicketLayout::TicketLayout(TicketSettings settings)
    : config(std::move(settings))
    , fonts(TicketFonts::Derive())
{
}

QString TicketLayout::PalletText(int palletCode, uint32_t machineNumber, const QString& ticketTitle)
{
    switch (palletCode) {
    case 0:
        return QStringLiteral("Vorschau");
    case -44:
        return QStringLiteral("gesperrten Artikel");
    case -43:
        return QString::asprintf("Verpackung M%02u", machineNumber);
    case -42:
        return ticketTitle;
    default:
        break;
    }
    QString text = QString::asprintf("%08d", palletCode);
    // Interleaved 2 of 5 takes pairs of digits.
    if (text.size() % 2 != 0)
        text.prepend(QLatin1Char('0'));
    return text;
}

TicketLayout::Expiry TicketLayout::ExpiryOf(int day, int month, qint64 year, int shelfLife, char unit)
{
    Expiry e;
    if (unit == '2') {
        qint64 m = static_cast<qint64>(month) + shelfLife;
        qint64 y = year;
        if (m > 12) {
            y += m / 12;
            m %= 12;
            if (m == 0) {
                m = 12;
                y -= 1;
            }
        }
        e.month = m;
        e.year = y;
        return e;
    }
    // Out-of-range day and month values roll over into the next month and year, as the
    // calendar functions of C do with them.
    if (year < -1000000 || year > 1000000 || month < -1000000 || month > 1000000)
        return e;  // no calendar date: 00 / 0000
    const QDate start = QDate(static_cast<int>(year), 1, 1).addMonths(month - 1).addDays(static_cast<qint64>(day) - 1);
    const QDate end = start.addDays(shelfLife);
    if (end.isValid()) {
        e.month = end.month();
        e.year = end.year();
    }
    return e;
}

int TicketLayout::Print(TicketSurface* surface, const CPrintList& list, const ProductionRecord* record,
                        const QDateTime& now) const
{
    if (!surface || !record)
        return 0;
    TicketSurface& dc = *surface;
    const ProductionRecord& rec = *record;
    const TicketFonts& f = fonts;

    const int W = dc.Width();
    const int H = dc.Height();
    const int Y0 = config.TicketMarkLineY;
    int BH = 180;
    const QString articleNumber = fromFixed(rec.articleNumber);
    const int R = length(articleNumber) > 16 ? 40 : 30;
    const int M1 = W / 2 - 30;
    const int M2 = W / 2 + 30;
    const int C58 = 5 * W / 8;
    const int C78 = 7 * W / 8 - 60;
    QString A;
    if (config.AppType == 2 || config.AppType == 3 || config.AppType == 4)
        A = QStringLiteral("/ Ableger: %1").arg(static_cast<qint64>(list.stackIndex) + 1);

    int x = X0;
    int y = Y0;
    QSize S;

    // Head: the marker line and its note sit above the first line position.
    const int right = W - G;  // texts that may be long stop short of the printable area's edge
    const TicketFont markFont = fitted(dc, config.TicketMarkLineText, f.small, W - 2 * X0);
    S = dc.Measure(config.TicketMarkLineText, markFont);
    S = dc.Text(W / 2 - S.width() / 2, y - 5 * S.height(), config.TicketMarkLineText, markFont);
    dc.Line(X0, y - 4 * S.height(), W - X0, y - 4 * S.height());

    S = dc.Text(X0, y, QStringLiteral("Stückliste Palette"), f.title);
    y += S.height() + L;

    const QString P = PalletText(list.palletCode, list.machineNumber, fromFixed(list.ticketTitle));
    x = M1 / 2;
    S = dc.Text(x, y, P, list.palletCode > 0 ? f.big : fitted(dc, P, f.big, right - x));
    x += S.width() + G;
    y += 3 * L + BH / 2;
    if (list.palletCode > 0)
        barcode(dc, P, x, y, truncated(1.5 * BW), BH);

    y += BH + 3 * L;
    x = X0 - 2 * G;

    // Article.
    barcode(dc, articleNumber, x - R, y, BW, BH);
    y += L - BH;
    x = M2 - R;
    S = dc.Text(x, y, QStringLiteral("Material:"), f.normal);
    y += 6 * L + truncated(1.5 * S.height());
    const QString articleText = fromFixed(rec.articleText);
    S = dc.Text(x, y, articleText, fitted(dc, articleText, f.medium, right - x));
    y += BH + L;
    const TicketFont articleFont = length(articleNumber) <= 16 ? f.big : f.bigNarrow;
    S = dc.Text(X0 - 2 * R, y, articleNumber, fitted(dc, articleNumber, articleFont, right - (X0 - 2 * R)));
    y += S.height();

    // Packaging: left column at X0 + G, right column at M1. The right-hand column texts are
    // printed whether or not the ticket texts beside them are set.
    auto column = [&](int at, int element) {
        const QString text = fromFixed(rec.columnTexts[element]);
        dc.Text(M1, at, text, fitted(dc, text, f.medium, right - M1));
    };
    auto left = [&](const QString& text, const TicketFont& font) {
        return dc.Text(X0 + G, y, text, fitted(dc, text, font, M1 - G - (X0 + G)));
    };
    S = dc.Text(X0, y, QStringLiteral("Verpackung"), f.underlined);
    column(y, 1);
    y += S.height() + 4 * L;

    if (!fixedtext::empty(rec.ticketText1))
        S = left(fromFixed(rec.ticketText1), f.normal);
    column(y + L, 2);
    y += S.height() + 2 * L;

    if (!fixedtext::empty(rec.ticketText2))
        S = left(fromFixed(rec.ticketText2), f.bold);
    column(y + 2 * L, 3);
    y += S.height() + 2 * L;

    const QString perPallet = list.packagesPerPallet > 1
        ? QString::asprintf("%4lld Platten pro Palette",
                            static_cast<long long>(list.packagesPerPallet) * list.platesPerPackage)
        : QString::asprintf("%4d Pakete pro Container", list.packagesPerPallet);
    S = dc.Text(X0 + G, y, perPallet, f.bold);
    column(y + 3 * L, 4);
    y += S.height() + 2 * L;

    S = dc.Text(X0 + G, y, QString::asprintf("%6d Platten pro Paket", list.platesPerPackage), f.bold);
    y += 2 * S.height() + L;

    // Table header.
    S = dc.Text(X0, y, QStringLiteral("Batches"), f.normal);
    const QString quarters = QStringLiteral("1/4-Stunden");
    S = dc.Measure(quarters, f.normal);
    dc.Text(M1 - 2 * G - S.width() / 2, y, quarters, f.normal);
    const QString H2 = list.packagesPerPallet > 1 ? QStringLiteral("Pakete x Stück") : QStringLiteral("  Stück");
    S = dc.Measure(H2, f.normal);
    dc.Text(C58 - S.width() / 2, y, H2, f.normal);
    const QString overall = QStringLiteral("gesamt");
    S = dc.Measure(overall, f.normal);
    dc.Text(C78 - S.width() / 2, y, overall, f.normal);
    y += S.height();
    dc.Line(X0 - G, y, W - X0 + G, y);
    y += S.height() + BH;
    BH = 3 * BH / 4;

    // Batch table.
    const bool hasEntries = !list.entries.empty();
    qint64 maxQuarter = 0;
    if (hasEntries) {
        qint64 maxCount = 0;
        qint64 total = 0;
        QString B = fromFixed(list.entries.front().batch);
        QString Q;
        qint64 N = 0;

        // One row of the table. In a middle row B takes the next batch once its text is out.
        auto row = [&](bool last, const QString& next) {
            barcode(dc, B, X0 - 2 * G, y - BH / 3, truncated(1.5 * BW), BH);
            S = dc.Measure(B, f.medium);
            dc.Text(X0 + (length(B) * BW - S.width()) / 2, y - BH / 4, B, f.medium);
            if (!last)
                B = next;
            // A long quarter-hour list is narrowed to stay clear of the batch barcode on its
            // left and the quantity on its right.
            const TicketFont quarterFont = fitted(dc, Q, f.normal, 2 * ((C58 - 4 * G) - (M1 - 2 * G)));
            S = dc.Measure(Q, quarterFont);
            y += S.height() - BH;
            dc.Text(M1 - 2 * G - S.width() / 2, y, Q, quarterFont);
            QString quantity;
            if (list.packagesPerPallet > 1)
                quantity = QStringLiteral("%1 x %2").arg(N).arg(list.platesPerPackage);
            else if (last)
                quantity = QStringLiteral("%1 x %2").arg(list.packagesPerPallet).arg(N);
            else
                quantity = number(N);
            S = dc.Measure(quantity, f.bold);
            dc.Text(C58 - S.width() / 2, y, quantity, f.bold);
            const int perPalletOfRow = last ? list.packagesPerPallet : rec.packagesPerPallet;
            const qint64 plates = perPalletOfRow > 1 ? times(N, list.platesPerPackage) : N;
            S = dc.Measure(number(plates), f.bold);
            dc.Text(C78 - S.width() / 2, y, number(plates), f.bold);
            total = plus(total, plates);
            // Rows of an absurdly long list run off the page; the cursor stays bounded there.
            y = std::min(y + (last ? 4 : 3) * (S.height() + L) + BH, kOffPage);
        };

        for (const BarcodeFields& e : list.entries) {
            if (!e.done)
                continue;
            const QString q = number(e.quarterHour);
            if (e.packageCount > maxCount || (e.packageCount == maxCount && e.quarterHour > maxQuarter)) {
                maxCount = e.packageCount;
                maxQuarter = e.quarterHour;
            }
            // Entries without a batch are grouped under " - ", the text their row shows; taken
            // literally they would open a new row each and lose the count before them.
            QString batch = fromFixed(e.batch);
            if (batch.isEmpty())
                batch = QStringLiteral(" - ");
            if (B.isEmpty()) {
                B = batch;
                N = e.packageCount;
                Q = q;
            } else if (B != batch) {
                row(false, batch);
                N = e.packageCount;
                Q = q;
            } else {
                if (!Q.contains(q)) {
                    if (!Q.isEmpty())
                        Q += QLatin1Char('/');
                    Q += q;
                }
                N = plus(N, e.packageCount);
            }
        }
        if (!B.isEmpty())
            row(true, QString());

        y -= BH / 2;
        dc.Line(X0 - G, y, W - X0 + G, y);
        const QString checked = QStringLiteral("Verpackung geprüft: ___________________________");
        S = dc.Measure(checked, f.normal);
        y += S.height();
        dc.Text(X0, y + S.height(), checked, f.normal);
        const QString sum = QStringLiteral("Summe");
        S = dc.Measure(sum, f.normal);
        dc.Text(C58 - S.width() / 2, y, sum, f.normal);
        S = dc.Measure(number(total), f.normal);
        dc.Text(C78 - S.width() / 2, y, number(total), f.normal);
    }

    // Bottom block.
    y = H - 495;
    dc.Box(X0 - G, y, C58 + 2 * G, H - 75);
    const QString processOrder = fromFixed(rec.processOrder);
    const QString orderLabel = QStringLiteral("Prozessauftrag:");
    S = dc.Measure(orderLabel, f.normal);
    y += S.height() + L + 4;
    dc.Text(X0, y, orderLabel, f.normal);
    const QString ovenLabel = QStringLiteral("Oven-Mix");
    const int ovenLeft = C58 - 5 * G - dc.Measure(ovenLabel, f.medium).width() / 2;
    dc.Text(M1 / 2, y - L, processOrder, fitted(dc, processOrder, f.medium, ovenLeft - G - M1 / 2));
    S = dc.Measure(ovenLabel, f.medium);
    dc.Text(C58 - 5 * G - S.width() / 2, y, ovenLabel, f.normal);
    const QString ovenMix = fromFixed(rec.ovenMix);
    S = dc.Measure(ovenMix, f.bold);
    dc.Text(C58 - 6 * G - S.width() / 2, y + S.height() + L, ovenMix, f.bold);
    S = dc.Measure(ovenLabel, f.bold);
    y += truncated(0.65 * BH + L);
    barcode(dc, processOrder, M1 / 2 - 20, y, BW, truncated(0.5 * BH));
    y += S.height();
    dc.Text(X0, y, QStringLiteral("Fertigstellung:"), f.normal);
    dc.Date(M1 / 2, y, rec.completionDate, f.bold);
    S = dc.Measure(QStringLiteral("Fertigstellung:"), f.bold);
    y += S.height() + L;
    dc.Text(X0, y, QStringLiteral("Verpackung:"), f.normal);

    if (!hasEntries)
        return 1;

    // Packing stamp: when, by whom, what and (on multi-stack stations) from which stack.
    QString code = fromFixed(rec.connectionCode);
    if (code.size() < 3)
        code.prepend(QString(3 - code.size(), QLatin1Char('0')));
    const QDate today = now.date();
    const QTime time = now.time();
    const QString stamp = QString::asprintf("%02d.%02d.%02d / %02d:%02d / ", today.day(), today.month(),
                                            today.year() % 100, time.hour(), time.minute())
        + code + QStringLiteral(" / ") + fromFixed(rec.productionText) + QLatin1Char(' ') + A;
    // The stamp stays inside the bottom box.
    const TicketFont stampFont = fitted(dc, stamp, f.bold, C58 + 2 * G - L - M1 / 2);
    dc.Text(M1 / 2, y, stamp, stampFont);
    S = dc.Measure(stamp, stampFont);
    y += S.height() + L;

    dc.Text(X0, y, QStringLiteral("Produktion:"), f.normal);
    const BarcodeFields& lastEntry = list.entries.back();
    qint64 Y = lastEntry.year;
    if (Y <= 1900)
        Y += 2000;
    const QString D = QString::asprintf("%02d.%02d.%02lld", lastEntry.day, lastEntry.month, static_cast<long long>(Y));
    S = dc.Measure(D, f.normal);
    dc.Text(M1 / 2, y + S.height(), D, f.title);

    y = H - 500;
    x = C78 - 5 * G;
    BH = 2 * BH / 3;

    if (rec.shelfLife != 0) {
        const Expiry expiry = ExpiryOf(lastEntry.day, lastEntry.month, Y, rec.shelfLife, rec.shelfLifeUnit);
        dc.Box(x, y, C78 + 5 * G, y + truncated(1.5 * (S.height() + L)));
        y += S.height() - L;
        const QString label = QStringLiteral("Verfallsdatum");
        S = dc.Measure(label, f.normal);
        dc.Text(C78 - S.width() / 2, y, label, f.normal);
        y += S.height() + BH;
        const QString E = QString::asprintf("%02lld%04lld", static_cast<long long>(expiry.month),
                                            static_cast<long long>(expiry.year));
        const int k = length(E) * BW;
        barcode(dc, E, C78 - k / 2, y, BW, BH);
        S = dc.Measure(E, f.bold);
        dc.Text(C78 + (length(E) * BW - S.width() - k) / 2, y - BH / 2 + S.height(), E, f.bold);
        y += S.height();
    }

    dc.Box(x, y, C78 + 5 * G, y + truncated(1.5 * (S.height() + L)));
    y += S.height() - L;
    const QString label = QStringLiteral("Viertelstunde");
    S = dc.Measure(label, f.normal);
    dc.Text(C78 - S.width() / 2, y, label, f.normal);
    y += S.height() + BH + L;
    const QString V = QString::asprintf("%02lld", static_cast<long long>(maxQuarter));
    const int k = length(V) * BW;
    barcode(dc, V, C78 - k, y, 2 * BW, BH);
    S = dc.Measure(V, f.bold);
    dc.Text(C78 + (length(V) * BW - S.width() - k) / 2, y - BH / 2 + S.height(), V, f.bold);
    return 1;
}
