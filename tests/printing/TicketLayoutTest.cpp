// The pallet ticket's layout on the recording surface: positions, texts, fonts and barcodes
// that people at the line and the scanners downstream rely on.
#include "CPrintList.h"
#include "FixedText.h"
#include "ProductionRecord.h"
#include "RecordingSurface.h"
#include "TicketFonts.h"
#include "TicketLayout.h"
#include "TicketStation.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using Op = RecordingSurface::Op;
// Expected fonts, derived once; drawn fonts are compared with these, and their character widths
// (15 for small and normal, 21 for bold, 35 for medium, 87 for big) feed the expected positions
// below.
const TicketFonts F = TicketFonts::Derive();

// Builds one list entry; every entry gets job number 4711, and done becomes the 0/1 flag that the
// layout uses to skip open entries.
BarcodeFields entry(const char* batch, int quarter, int count, bool done, int day = 15, int month = 11, int year = 23)
{
    BarcodeFields e;
    fixedtext::set(e.batch, batch);
    e.quarterHour = quarter;
    e.packageCount = count;
    e.done = done ? 1 : 0;
    e.day = day;
    e.month = month;
    e.year = year;
    e.jobNumber = 4711;
    return e;
}

class TicketLayoutTest : public ::testing::Test {
protected:
    // List and record agree on 30 packages per pallet and 50 plates per package, so 1500 plates a
    // pallet; tests that change only one side show which side a row reads. Column text 0 is set
    // but never expected on the ticket.
    TicketLayoutTest()
    {
        list.packagesPerPallet = 30;
        list.platesPerPackage = 50;
        list.palletCode = 12345678;
        list.machineNumber = 7;
        fixedtext::set(list.ticketTitle, "Verpackung Nord - ");
        fixedtext::set(record.articleNumber, "4711-0815");
        fixedtext::set(record.articleText, "Thermoplatte 0,30 mm");
        fixedtext::set(record.ticketText1, "Zwischenlage Papier");
        fixedtext::set(record.ticketText2, "Kantenschutz oben");
        for (int i = 0; i < 5; ++i)
            fixedtext::set(record.columnTexts[i], std::string("Spalte ") + char('0' + i));
        fixedtext::set(record.processOrder, "10004711");
        fixedtext::set(record.ovenMix, "A7");
        fixedtext::set(record.connectionCode, "AB");
        fixedtext::set(record.productionText, "Linie 3");
        record.completionDate = static_cast<int32_t>(QDateTime(QDate(2023, 11, 14), QTime(9, 30)).toSecsSinceEpoch());
        record.packagesPerPallet = 30;
        record.platesPerPackage = 50;
    }

    // Four done entries: three of batch 1111111111 in quarters 1, 12 and 2, then one of batch
    // 2222222222 with two packages; they group into two table rows.
    void addStandardEntries()
    {
        list.entries = {entry("1111111111", 1, 1, true), entry("1111111111", 12, 1, true),
                        entry("1111111111", 2, 1, true), entry("2222222222", 40, 2, true)};
        list.entryCount = static_cast<int32_t>(list.entries.size());
    }

    // Clears earlier calls so one fixture can draw several times, and expects Print to report
    // success with 1.
    RecordingSurface& draw()
    {
        surface.clear();
        EXPECT_EQ(TicketLayout(settings).Print(&surface, list, &record, now), 1);
        return surface;
    }

    // Fails the test if the text was not drawn, but returns a default call so the later checks
    // still run.
    RecordingSurface::Call text(const QString& t)
    {
        const auto c = surface.text(t);
        EXPECT_TRUE(c.has_value()) << "not drawn: " << t.toStdString();
        return c.value_or(RecordingSurface::Call{});
    }

    // Barcodes in drawing order: pallet, article, one per row, process order, expiry, quarter
    // hour; tests index into this order.
    std::vector<RecordingSurface::Call> barcodes() const { return surface.calls(Op::Barcode); }

    // Default settings unless a test changes AppType or the marker line before drawing.
    TicketSettings settings;
    CPrintList list;
    ProductionRecord record;
    QDateTime now{QDate(2023, 11, 16), QTime(14, 5, 33)};
    RecordingSurface surface;  // 2000 x 2870
};

TEST(TicketFontsTest, EightFontsDeriveFromTheBase)
{
    // The first two values are height and width; the widths drive the centring arithmetic, e.g.
    // normal text at 15 per character.
    EXPECT_EQ(F.small, (TicketFont{21, 15, 500, false}));
    EXPECT_EQ(F.normal, (TicketFont{35, 15, 500, false}));
    EXPECT_EQ(F.underlined, (TicketFont{35, 15, 500, true}));
    EXPECT_EQ(F.bold, (TicketFont{42, 21, 900, false}));
    EXPECT_EQ(F.title, (TicketFont{126, 46, 900, false}));
    EXPECT_EQ(F.big, (TicketFont{189, 87, 700, false}));
    EXPECT_EQ(F.bigNarrow, (TicketFont{189, 85, 700, false}));
    EXPECT_EQ(F.medium, (TicketFont{70, 35, 500, false}));
}

TEST_F(TicketLayoutTest, NothingIsDrawnWithoutSurfaceOrRecord)
{
    // Print returns 0 and draws nothing when either the surface or the production record is null.
    EXPECT_EQ(TicketLayout().Print(nullptr, list, &record, now), 0);
    EXPECT_EQ(TicketLayout().Print(&surface, list, nullptr, now), 0);
    EXPECT_TRUE(surface.calls().empty());
}

TEST_F(TicketLayoutTest, HeadArticleAndPackagingSitWhereTheTicketHasThem)
{
    addStandardEntries();
    draw();
    // Marker note above the marker line, both above the first line position.
    const auto mark = text(settings.TicketMarkLineText);
    EXPECT_EQ(mark.font, F.small);
    // The default marker text has 41 characters at 15 each, centred on x 1000: 1000 - 615/2. Its y
    // 345 and the line's 366 lie 105 and 84 above the title's 450, the offsets the marker-settings
    // test checks.
    EXPECT_EQ(mark.x1, 1000 - (41 * 15) / 2);
    EXPECT_EQ(mark.y1, 345);
    const auto lines = surface.calls(Op::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::tie(lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2), std::make_tuple(200, 366, 1800, 366));

    const auto title = text(QStringLiteral("Stückliste Palette"));
    EXPECT_EQ(std::tie(title.x1, title.y1), std::make_tuple(200, 450));
    EXPECT_EQ(title.font, F.title);

    const auto pallet = text(QStringLiteral("12345678"));
    EXPECT_EQ(std::tie(pallet.x1, pallet.y1), std::make_tuple(485, 581));
    EXPECT_EQ(pallet.font, F.big);
    ASSERT_GE(barcodes().size(), 2u);
    EXPECT_EQ(barcodes()[0].symbology, BarcodeSymbology::Code25);
    EXPECT_EQ(barcodes()[0].data, QByteArray("12345678"));
    // The pallet barcode starts 30 past the end of the pallet text, 485 + 8 * 87 + 30 = 1211, and
    // is 75 per digit wide, 600 for eight digits.
    EXPECT_EQ(barcodes()[0].rect, (TicketRect{485 + 8 * 87 + 30, 506, 485 + 8 * 87 + 30 + 8 * 75, 686}));

    EXPECT_EQ(barcodes()[1].symbology, BarcodeSymbology::Code23);
    EXPECT_EQ(barcodes()[1].data, QByteArray("4711-0815"));
    // The article barcode is 50 per character wide from x 110, so nine characters end at 560.
    EXPECT_EQ(barcodes()[1].rect, (TicketRect{110, 701, 110 + 9 * 50, 881}));
    const auto material = text(QStringLiteral("Material:"));
    EXPECT_EQ(std::tie(material.x1, material.y1), std::make_tuple(1000, 706));
    const auto article = text(QStringLiteral("Thermoplatte 0,30 mm"));
    EXPECT_EQ(std::tie(article.x1, article.y1), std::make_tuple(1000, 788));
    EXPECT_EQ(article.font, F.medium);
    const auto big = text(QStringLiteral("4711-0815"));
    // The article number also appears as large text at x 140; from 17 characters on it moves left
    // and narrows, see the long-article test.
    EXPECT_EQ(std::tie(big.x1, big.y1), std::make_tuple(140, 973));
    EXPECT_EQ(big.font, F.big);

    struct Expected {
        const char* text;
        int x, y;
        TicketFont font;
    };
    // Column texts 1 to 4 sit at x 970 beside the packaging lines; the table headers are centred
    // on their columns, e.g. 1/4-Stunden has 11 characters at 15, so 910 - 165/2.
    const Expected packaging[] = {
        {"Verpackung", 200, 1162, F.underlined},
        {"Spalte 1", 970, 1162, F.medium},
        {"Zwischenlage Papier", 230, 1217, F.normal},
        {"Spalte 2", 970, 1222, F.medium},
        {"Kantenschutz oben", 230, 1262, F.bold},
        {"Spalte 3", 970, 1272, F.medium},
        {"1500 Platten pro Palette", 230, 1314, F.bold},
        {"Spalte 4", 970, 1329, F.medium},
        {"    50 Platten pro Paket", 230, 1366, F.bold},
        {"Batches", 200, 1455, F.normal},
        {"1/4-Stunden", 910 - 165 / 2, 1455, F.normal},
        {"Pakete x Stück", 1250 - 210 / 2, 1455, F.normal},
        {"gesamt", 1690 - 90 / 2, 1455, F.normal},
    };
    for (const Expected& e : packaging) {
        SCOPED_TRACE(e.text);
        const auto c = text(QString::fromUtf8(e.text));
        EXPECT_EQ(std::tie(c.x1, c.y1), std::make_tuple(e.x, e.y));
        EXPECT_EQ(c.font, e.font);
    }
    // Column text 0 is never drawn.
    EXPECT_FALSE(surface.text(QStringLiteral("Spalte 0")).has_value());
    // The header line under the table titles runs 30 further on each side than the marker line.
    EXPECT_EQ(std::tie(lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2), std::make_tuple(170, 1490, 1830, 1490));
}

TEST_F(TicketLayoutTest, ColumnTextsStayWhenTicketTextsAreEmpty)
{
    // With both ticket texts empty, Spalte 2 and Spalte 3 keep their y, while the plate-count line
    // moves up by 7, from 1314 to 1307.
    fixedtext::set(record.ticketText1, "");
    fixedtext::set(record.ticketText2, "");
    draw();
    // Without ticket texts the extent last stored (from "Verpackung") sets the spacing.
    EXPECT_EQ(text(QStringLiteral("Spalte 2")).y1, 1222);
    EXPECT_EQ(text(QStringLiteral("Spalte 3")).y1, 1262 + 10);
    EXPECT_EQ(text(QStringLiteral("1500 Platten pro Palette")).y1, 1262 + 45);
}

TEST_F(TicketLayoutTest, PalletLineByPalletCode)
{
    struct Case {
        int palletCode;
        const char* text;
        bool barcode;
    };
    // Positive codes are zero-padded, eight digits for 42 and ten for a nine-digit code, and get a
    // Code25 barcode; 0 and -42 to -44 print words, -42 the list's ticket title and -43 machine 7
    // as M07; other negatives print padded with their sign and get no barcode.
    const Case cases[] = {
        {0, "Vorschau", false},
        {-42, "Verpackung Nord - ", false},
        {-43, "Verpackung M07", false},
        {-44, "gesperrten Artikel", false},
        {123456789, "0123456789", true},
        {42, "00000042", true},
        {-7, "-0000007", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palletCode);
        list.palletCode = c.palletCode;
        draw();
        const auto pallet = text(QString::fromLatin1(c.text));
        EXPECT_EQ(std::tie(pallet.x1, pallet.y1), std::make_tuple(485, 581));
        const auto codes = barcodes();
        ASSERT_FALSE(codes.empty());
        if (c.barcode) {
            EXPECT_EQ(codes[0].data, QByteArray(c.text));
            EXPECT_EQ(codes[0].symbology, BarcodeSymbology::Code25);
            // Width and start follow the digit count: ten digits give width 750 starting at 485 +
            // 870 + 30.
            EXPECT_EQ(codes[0].rect.width(), static_cast<int>(strlen(c.text)) * 75);
            EXPECT_EQ(codes[0].rect.left, 485 + static_cast<int>(strlen(c.text)) * 87 + 30);
        } else {
            // Without a pallet barcode, the article barcode is the first one.
            EXPECT_EQ(codes[0].data, QByteArray("4711-0815")) << "no pallet barcode";
        }
    }
}

TEST_F(TicketLayoutTest, LongArticleNumberUsesNarrowFontAndMovesLeft)
{
    // Seventeen characters move the barcode, the Material label and the large text 10 or 20 to the
    // left, and the text takes the narrow font.
    fixedtext::set(record.articleNumber, "ABCDEFGHIJ1234567");  // 17 characters
    draw();
    EXPECT_EQ(barcodes()[1].rect.left, 100);
    EXPECT_EQ(text(QStringLiteral("Material:")).x1, 990);
    const auto big = text(QStringLiteral("ABCDEFGHIJ1234567"));
    EXPECT_EQ(big.x1, 120);
    EXPECT_EQ(big.font, F.bigNarrow);

    // Sixteen characters keep the big font; this all-digit number is encoded as Code25, unlike
    // 4711-0815.
    fixedtext::set(record.articleNumber, "1234567890123456");  // 16: still the big font
    draw();
    EXPECT_EQ(text(QStringLiteral("1234567890123456")).font, F.big);
    EXPECT_EQ(barcodes()[1].symbology, BarcodeSymbology::Code25);
}

TEST_F(TicketLayoutTest, BatchTableRowsTotalsAndBottomBlock)
{
    addStandardEntries();
    // The list's connection code does not reach the packing stamp, which still shows the record's
    // AB below.
    fixedtext::set(list.connectionCode, "XY");
    // Three units of kind '2' add months: produced 15.11.2023, expiry month 02/2024, shown as
    // 022024.
    record.shelfLife = 3;
    record.shelfLifeUnit = '2';
    draw();
    const auto codes = barcodes();
    ASSERT_EQ(codes.size(), 7u);  // pallet, article, 2 rows, process order, expiry, quarter hour
    // Middle row: batch 1111111111, quarter hours 1/12 (2 is inside "1/12"), 3 packages.
    EXPECT_EQ(codes[2].data, QByteArray("1111111111"));
    EXPECT_EQ(codes[2].symbology, BarcodeSymbology::Code25);
    // Row barcodes run from x 140 to 890 and are 135 high; rows are 176 apart, so the next row's
    // barcode starts at 1701 and its texts move down by the same amount.
    EXPECT_EQ(codes[2].rect, (TicketRect{140, 1525, 890, 1660}));
    const auto batch1 = text(QStringLiteral("1111111111"));
    // The batch text sits 12 below its barcode, in the medium font.
    EXPECT_EQ(std::tie(batch1.x1, batch1.y1), std::make_tuple(275, 1672));
    EXPECT_EQ(batch1.font, F.medium);
    const auto q1 = text(QStringLiteral("1/12"));
    // The quarter list is centred on 910: four characters at 15 give 910 - 30.
    EXPECT_EQ(std::tie(q1.x1, q1.y1), std::make_tuple(880, 1605));
    const auto n1 = text(QStringLiteral("3 x 50"));
    // Quantity is bold, 21 per character, centred on 1250: 1250 - 126/2 = 1187. Plates 3 x 50 =
    // 150 are centred on 1690: 1690 - 63/2 gives 1659.
    EXPECT_EQ(std::tie(n1.x1, n1.y1), std::make_tuple(1187, 1605));
    EXPECT_EQ(n1.font, F.bold);
    const auto p1 = text(QStringLiteral("150"));
    EXPECT_EQ(std::tie(p1.x1, p1.y1), std::make_tuple(1659, 1605));
    // Last row.
    EXPECT_EQ(codes[3].data, QByteArray("2222222222"));
    EXPECT_EQ(codes[3].rect, (TicketRect{140, 1701, 890, 1836}));
    EXPECT_EQ(text(QStringLiteral("2222222222")).y1, 1848);
    const auto q2 = text(QStringLiteral("40"));
    EXPECT_EQ(std::tie(q2.x1, q2.y1), std::make_tuple(895, 1781));
    EXPECT_EQ(text(QStringLiteral("2 x 50")).y1, 1781);
    EXPECT_EQ(text(QStringLiteral("100")).y1, 1781);
    // Closing line, check line and sum.
    const auto lines = surface.calls(Op::Line);
    // Marker line, header line and the closing line under the last row.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::tie(lines[2].x1, lines[2].y1, lines[2].x2), std::make_tuple(170, 2037, 1830));
    const auto checked = text(QStringLiteral("Verpackung geprüft: ___________________________"));
    EXPECT_EQ(std::tie(checked.x1, checked.y1), std::make_tuple(200, 2107));
    const auto sum = text(QStringLiteral("Summe"));
    // Summe is centred on 1250 like the quantity column; the total 150 + 100 = 250 is centred on
    // 1690 in the normal font: 1690 - 45/2 gives 1668.
    EXPECT_EQ(std::tie(sum.x1, sum.y1), std::make_tuple(1213, 2072));
    const auto total = text(QStringLiteral("250"));
    EXPECT_EQ(std::tie(total.x1, total.y1), std::make_tuple(1668, 2072));
    EXPECT_EQ(total.font, F.normal);

    // Bottom block.
    const auto boxes = surface.calls(Op::Box);
    // The process-order block, then the expiry box and the quarter-hour box on the right.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(std::tie(boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2), std::make_tuple(170, 2375, 1310, 2795));
    // The production date comes from the entries, 15.11.2023 in the title font; the packing stamp
    // uses the fixed clock, the record's connection code zero-padded to three characters, and the
    // production text.
    struct Expected {
        const char* text;
        int x, y;
        TicketFont font;
    };
    const Expected bottom[] = {
        {"Prozessauftrag:", 200, 2419, F.normal},
        {"10004711", 485, 2414, F.medium},
        {"Oven-Mix", 960, 2419, F.normal},
        {"A7", 1049, 2466, F.bold},
        {"Fertigstellung:", 200, 2553, F.normal},
        {"14.11.2023", 485, 2553, F.bold},
        {"Verpackung:", 200, 2600, F.normal},
        {"16.11.23 / 14:05 / 0AB / Linie 3 ", 485, 2600, F.bold},
        {"Produktion:", 200, 2647, F.normal},
        {"15.11.2023", 485, 2682, F.title},
        {"Verfallsdatum", 1593, 2400, F.normal},
        {"022024", 1627, 2522, F.bold},
        {"Viertelstunde", 1593, 2604, F.normal},
    };
    for (const Expected& e : bottom) {
        SCOPED_TRACE(e.text);
        const auto c = text(QString::fromUtf8(e.text));
        EXPECT_EQ(std::tie(c.x1, c.y1), std::make_tuple(e.x, e.y));
        EXPECT_EQ(c.font, e.font);
    }
    // The completion date is passed to the surface as its raw seconds value, not as formatted
    // text.
    EXPECT_EQ(surface.calls(Op::Date).at(0).time, record.completionDate);
    EXPECT_EQ(codes[4].data, QByteArray("10004711"));
    // The process-order barcode spans 465 to 865, below its medium-font text at 2414.
    EXPECT_EQ(codes[4].rect, (TicketRect{465, 2444, 865, 2511}));
    EXPECT_EQ(std::tie(boxes[1].x1, boxes[1].y1, boxes[1].x2, boxes[1].y2), std::make_tuple(1540, 2370, 1840, 2430));
    EXPECT_EQ(codes[5].data, QByteArray("022024"));
    EXPECT_EQ(codes[5].rect, (TicketRect{1540, 2435, 1840, 2525}));
    EXPECT_EQ(std::tie(boxes[2].x1, boxes[2].y1, boxes[2].x2, boxes[2].y2), std::make_tuple(1540, 2567, 1840, 2637));
    // Main quarter hour: the entry with most packages.
    EXPECT_EQ(codes[6].data, QByteArray("40"));
    // The barcode is centred on 1690; the last text drawn repeats 40, also centred there: 1690 -
    // 21.
    EXPECT_EQ(codes[6].rect, (TicketRect{1590, 2644, 1790, 2734}));
    EXPECT_EQ(text(QStringLiteral("40")).font, F.normal) << "first \"40\" is the row's quarter list";
    const auto texts = surface.calls(Op::Text);
    EXPECT_EQ(texts.back().text, QStringLiteral("40"));
    EXPECT_EQ(std::tie(texts.back().x1, texts.back().y1), std::make_tuple(1669, 2731));
}

TEST_F(TicketLayoutTest, EmptyListPrintsNoRowsNoStampNoBoxes)
{
    // Pallet code 0 and no entries: the labels still print, but everything derived from entries is
    // left out.
    list.palletCode = 0;
    draw();
    for (const char* t : {"Stückliste Palette", "Vorschau", "Material:", "Verpackung", "Batches", "gesamt",
                          "Prozessauftrag:", "Oven-Mix", "Fertigstellung:", "Verpackung:"})
        EXPECT_TRUE(surface.text(QString::fromUtf8(t)).has_value()) << t;
    for (const char* t : {"Summe", "Produktion:", "Verfallsdatum", "Viertelstunde"})
        EXPECT_FALSE(surface.text(QString::fromUtf8(t)).has_value()) << t;
    for (const QString& t : surface.drawnTexts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("Verpackung geprüft"))) << t.toStdString();
    const auto codes = barcodes();
    // Only the article and process-order barcodes remain.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].data, QByteArray("4711-0815"));
    EXPECT_EQ(codes[1].data, QByteArray("10004711"));
    EXPECT_EQ(surface.calls(Op::Box).size(), 1u);
    EXPECT_EQ(surface.calls(Op::Line).size(), 2u);
}

TEST_F(TicketLayoutTest, ContainerListCountsPackages)
{
    // One package per pallet switches to the container form: a four-wide package count in the
    // packaging block and a 7-character Stück header centred on 1250.
    list.packagesPerPallet = 1;
    record.packagesPerPallet = 1;
    list.entries = {entry("1111111111", 8, 4, true), entry("2222222222", 9, 3, true)};
    draw();
    EXPECT_TRUE(surface.text(QStringLiteral("   1 Pakete pro Container")).has_value());
    EXPECT_EQ(text(QStringLiteral("  Stück")).x1, 1250 - 105 / 2);
    EXPECT_EQ(text(QStringLiteral("4")).font, F.bold);  // middle row: plain count, plates = count
    EXPECT_EQ(text(QStringLiteral("1 x 3")).font, F.bold);
    EXPECT_EQ(text(QStringLiteral("3")).font, F.bold);
    EXPECT_TRUE(surface.text(QStringLiteral("7")).has_value());  // Summe
}

TEST_F(TicketLayoutTest, MiddleRowsTakePackagesPerPalletFromTheRecord)
{
    // Rows before the last read packages per pallet from the record, the last row from the list:
    // with the record at 1, the first row's plates equal its 3 packages, the last row's are 2 x 50
    // = 100, total 103.
    addStandardEntries();
    record.packagesPerPallet = 1;  // list still says 30
    draw();
    EXPECT_TRUE(surface.text(QStringLiteral("3 x 50")).has_value());
    EXPECT_EQ(text(QStringLiteral("3")).x1, 1690 - 21 / 2);  // plates of the middle row: N
    EXPECT_TRUE(surface.text(QStringLiteral("100")).has_value());  // last row from the list
    EXPECT_TRUE(surface.text(QStringLiteral("103")).has_value());
}

TEST_F(TicketLayoutTest, QuarterHourListAndRowGrouping)
{
    // Each expected row is batch, quarter list and quantity joined by |.
    struct Case {
        const char* name;
        std::vector<BarcodeFields> entries;
        QStringList rows;  // batch | quarter hours | quantity, per row
        const char* total;
    };
    const Case cases[] = {
        {"substring rule",
         {entry("X1", 1, 1, true), entry("X1", 12, 1, true), entry("X1", 2, 1, true), entry("X1", 13, 1, true)},
         {QStringLiteral("X1|1/12/13|4 x 50")},
         "200"},
        {"open entries are skipped",
         {entry("X1", 5, 2, true), entry("X1", 6, 9, false), entry("X1", 7, 1, true)},
         {QStringLiteral("X1|5/7|3 x 50")},
         "150"},
        {"open first entry of another batch",
         {entry("OPEN", 3, 1, false), entry("X1", 4, 2, true)},
         {QStringLiteral("OPEN||0 x 50"), QStringLiteral("X1|4|2 x 50")},
         "100"},
        {"batch changes back and forth",
         {entry("A", 1, 1, true), entry("B", 2, 1, true), entry("A", 3, 1, true)},
         {QStringLiteral("A|1|1 x 50"), QStringLiteral("B|2|1 x 50"), QStringLiteral("A|3|1 x 50")},
         "150"},
        {"entries without batch are one group",
         {entry("", 1, 1, true), entry("", 2, 1, true), entry("", 3, 1, true)},
         {QStringLiteral(" - |1/2/3|3 x 50")},
         "150"},
        {"nothing done yet",
         {entry("A", 1, 1, false)},
         {QStringLiteral("A||0 x 50")},
         "0"},
    };
    // Only consecutive entries of one batch share a row. Open entries add neither quarter nor
    // packages, but an open first entry still opens a row with 0. A quarter found as a substring
    // of the list is not added, so 2 vanishes in 1/12 while 13 is appended. An empty batch prints
    // as " - ".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.entries = c.entries;
        draw();
        // A row is: batch (medium), quarter list (normal), quantity (bold), plates (bold).
        QStringList rows;
        const auto texts = surface.calls(Op::Text);
        // Rows are found by the font run medium, normal, bold; x below 970 leaves out column
        // texts, and 10004711 is excluded because its medium text is followed by the normal
        // Oven-Mix label and bold A7.
        for (std::size_t i = 0; i + 2 < texts.size(); ++i)
            if (texts[i].font == F.medium && texts[i].x1 < 970 && texts[i + 1].font == F.normal
                && texts[i + 2].font == F.bold && texts[i].text != QStringLiteral("10004711"))
                rows << texts[i].text + QLatin1Char('|') + texts[i + 1].text + QLatin1Char('|') + texts[i + 2].text;
        EXPECT_EQ(rows, c.rows);
        const auto sum = text(QStringLiteral("Summe"));
        // The total is the text to the right of Summe on the same line.
        const auto after = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
            return t.y1 == sum.y1 && t.x1 > sum.x1;
        });
        ASSERT_NE(after, texts.end());
        EXPECT_EQ(after->text, QString::fromLatin1(c.total));
    }
}

TEST_F(TicketLayoutTest, MainQuarterHourIsTheBiggestEntryLaterQuarterWinningTies)
{
    // Open entries are ignored; with equal counts the higher quarter wins in either order; the
    // value is padded to two digits, and is 00 when no entry is done.
    struct Case {
        std::vector<BarcodeFields> entries;
        const char* quarter;
    };
    const Case cases[] = {
        {{entry("A", 10, 2, true), entry("A", 30, 2, true)}, "30"},
        {{entry("A", 30, 2, true), entry("A", 10, 2, true)}, "30"},
        {{entry("A", 30, 1, true), entry("A", 10, 2, true), entry("A", 95, 1, true)}, "10"},
        {{entry("A", 7, 5, false), entry("A", 3, 1, true)}, "03"},
        {{entry("A", 7, 5, false)}, "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quarter);
        list.entries = c.entries;
        draw();
        const auto codes = barcodes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back().data, QByteArray(c.quarter));
        // In every case the quarter-hour barcode is the last barcode and 200 wide.
        EXPECT_EQ(codes.back().rect.width(), 200);
    }
}

TEST(TicketExpiryTest, MonthsAndDays)
{
    // Unit '2' adds months to month and year: 1.5.2023 + 7 gives 12/2023, 1.12.2023 + 24 gives
    // 12/2025. D and T add days: 15.1.2024 + 30 is 14.2.2024. Day 31 of February 2023 rolls into
    // March.
    struct Case {
        int day, month, year, shelfLife;
        char unit;
        int expectMonth, expectYear;
    };
    const Case cases[] = {
        {15, 11, 2023, 3, '2', 2, 2024},
        {1, 12, 2023, 12, '2', 12, 2024},
        {1, 12, 2023, 24, '2', 12, 2025},
        {1, 5, 2023, 7, '2', 12, 2023},
        {15, 1, 2024, 30, 'D', 2, 2024},
        {15, 1, 2024, 30, 'T', 2, 2024},
        {31, 12, 2023, 1, 'D', 1, 2024},
        {31, 2, 2023, 0, 'D', 3, 2023},  // impossible dates roll over as the calendar does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << '.' << c.month << '.' << c.year << " +" << c.shelfLife << c.unit);
        const auto e = TicketLayout::ExpiryOf(c.day, c.month, c.year, c.shelfLife, c.unit);
        EXPECT_EQ(e.month, c.expectMonth);
        EXPECT_EQ(e.year, c.expectYear);
    }
    // Garbage from a damaged list never crashes.
    TicketLayout::ExpiryOf(0, 0, 2023, 2147483647, '2');
    TicketLayout::ExpiryOf(-5, 99, 2147483647, -2147483647 - 1, 'D');
}

TEST_F(TicketLayoutTest, ExpiryBoxFromTheLastEntry)
{
    // Production date and expiry come from the last entry even while it is open: 15.01.2024 + 30
    // days gives 022024, the barcode just before the quarter-hour one.
    list.entries = {entry("A", 1, 1, true, 1, 1, 23), entry("A", 1, 1, false, 15, 1, 24)};
    record.shelfLife = 30;
    record.shelfLifeUnit = 'D';
    draw();
    EXPECT_TRUE(surface.text(QStringLiteral("15.01.2024")).has_value());
    EXPECT_EQ(barcodes().at(barcodes().size() - 2).data, QByteArray("022024"));

    // Shelf life 0 drops the expiry box; the quarter-hour box moves up into its place, 2370 to
    // 2430, with its barcode from 2440.
    record.shelfLife = 0;
    draw();
    EXPECT_FALSE(surface.text(QStringLiteral("Verfallsdatum")).has_value());
    const auto boxes = surface.calls(Op::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(std::tie(boxes[1].y1, boxes[1].y2), std::make_tuple(2370, 2430));
    EXPECT_EQ(text(QStringLiteral("Viertelstunde")).y1, 2400);
    EXPECT_EQ(barcodes().back().rect, (TicketRect{1590, 2440, 1790, 2530}));
}

TEST_F(TicketLayoutTest, PackingStampPadsConnectionCodeAndNamesTheStack)
{
    // Codes under three characters get leading zeros and longer ones print whole; app types 2, 3
    // and 4 append the stack as stackIndex + 1, while types 0, 1 and 5 end with a trailing space.
    struct Case {
        const char* code;
        int appType;
        int stackIndex;
        const char* stamp;
    };
    const Case cases[] = {
        {"AB", 0, 0, "16.11.23 / 14:05 / 0AB / Linie 3 "},
        {"", 1, 1, "16.11.23 / 14:05 / 000 / Linie 3 "},
        {"ABCD", 2, 1, "16.11.23 / 14:05 / ABCD / Linie 3 / Ableger: 2"},
        {"Z", 3, 0, "16.11.23 / 14:05 / 00Z / Linie 3 / Ableger: 1"},
        {"ABC", 4, 0, "16.11.23 / 14:05 / ABC / Linie 3 / Ableger: 1"},
        {"ABC", 5, 0, "16.11.23 / 14:05 / ABC / Linie 3 "},
    };
    // One entry, so the bottom block with the stamp is drawn.
    list.entries = {entry("A", 1, 1, true)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        fixedtext::set(record.connectionCode, c.code);
        settings.AppType = c.appType;
        list.stackIndex = c.stackIndex;
        draw();
        const auto stamp = text(QString::fromLatin1(c.stamp));
        EXPECT_EQ(std::tie(stamp.x1, stamp.y1), std::make_tuple(485, 2600));
    }
}

TEST_F(TicketLayoutTest, OverlongTextsAreNarrowedInPlace)
{
    // The 63 M's, 31 W's, 31 P's, the 63-character title and twenty quarters each overflow their
    // slot.
    const std::string longText(63, 'M');
    fixedtext::set(record.articleText, longText);
    fixedtext::set(record.columnTexts[2], std::string(31, 'W'));
    fixedtext::set(record.productionText, std::string(31, 'P'));
    // Code -42 puts the long ticket title on the pallet line.
    list.palletCode = -42;
    fixedtext::set(list.ticketTitle, std::string(63, 'T'));
    std::vector<BarcodeFields> entries;
    for (int q = 40; q < 60; ++q)
        entries.push_back(entry("1111111111", q, 1, true));
    list.entries = entries;
    draw();
    // Each text keeps its position and height but gets a narrower width, just enough to end at or
    // before its right limit and within 3 per character of it; -1 skips a coordinate not checked
    // here.
    struct Case {
        QString text;
        int x, y, right;  // position as always, right edge it must stay within
        TicketFont font;
    };
    QString quarters;
    // The expected list 40/41/.../59, far wider than its column.
    for (int q = 40; q < 60; ++q)
        quarters += (quarters.isEmpty() ? QString() : QStringLiteral("/")) + QString::number(q);
    const Case cases[] = {
        {QString::fromStdString(longText), 1000, 788, 1970, F.medium},
        {QString(31, QLatin1Char('W')), 970, 1222, 1970, F.medium},
        {QString(63, QLatin1Char('T')), 485, 581, 1970, F.big},
        {QStringLiteral("16.11.23 / 14:05 / 0AB / ") + QString(31, QLatin1Char('P')) + QLatin1Char(' '), 485, -1, 1305, F.bold},
        {quarters, -1, -1, 1130, F.normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto t = text(c.text);
        if (c.x >= 0) {
            EXPECT_EQ(t.x1, c.x);
        }
        if (c.y >= 0) {
            EXPECT_EQ(t.y1, c.y);
        }
        EXPECT_EQ(t.font.height, c.font.height);
        EXPECT_LT(t.font.width, c.font.width);
        EXPECT_LE(t.x1 + t.extent.width(), c.right);
        EXPECT_GT(t.x1 + t.extent.width(), c.right - 3 * t.text.size()) << "narrowed no more than needed";
    }
    // The quarter list stays centred on its column, clear of the bars of a ten-digit batch
    // (at most 0.4 mm a module, they end before 600).
    const auto q = text(quarters);
    EXPECT_NEAR(q.x1 + q.extent.width() / 2, 910, 1);
    EXPECT_GE(q.x1, 690);
}

TEST_F(TicketLayoutTest, MarkerLineFollowsItsSettings)
{
    // Marker y 600 moves the marker text to 495 and its line to 516, 105 and 84 above, and the
    // title to 600; Hier knicken has 12 characters, centred on 1000.
    settings.TicketMarkLineText = QStringLiteral("Hier knicken");
    settings.TicketMarkLineY = 600;
    draw();
    const auto mark = text(QStringLiteral("Hier knicken"));
    EXPECT_EQ(std::tie(mark.x1, mark.y1), std::make_tuple(1000 - 12 * 15 / 2, 600 - 105));
    EXPECT_EQ(surface.calls(Op::Line).at(0).y1, 600 - 84);
    EXPECT_EQ(text(QStringLiteral("Stückliste Palette")).y1, 600);
}

TEST_F(TicketLayoutTest, DamagedListValuesDoNotCrash)
{
    // Near-INT_MAX values must still draw; 2147483647 squared prints exactly as
    // 4611686014132420609, so the plate product is formed in 64 bits.
    list.packagesPerPallet = 2147483647;
    list.platesPerPackage = 2147483647;
    list.stackIndex = 2147483647;
    settings.AppType = 2;
    list.entries = {entry("A", -5, 2147483647, true, 99, -3, -2147483647 - 1), entry("A", 2147483647, 2147483647, true)};
    record.shelfLife = 2147483647;
    record.shelfLifeUnit = '2';
    draw();
    EXPECT_TRUE(surface.text(QStringLiteral("4611686014132420609 Platten pro Palette")).has_value());
}

TEST(TicketStationTest, StationMarkAndRecordStamp)
{
    struct Case {
        int appNr;
        char mark;
    };
    // The mark is '0' + AppNr for 1 to 15, so 12 gives '<' and 15 '?'; 0, 16 and negative numbers
    // give 'W'.
    for (const Case c : {Case{0, 'W'}, Case{1, '1'}, Case{12, '<'}, Case{15, '?'}, Case{16, 'W'}, Case{-3, 'W'}}) {
        TicketStation station;
        station.AppNr = c.appNr;
        EXPECT_EQ(station.StationMark(), c.mark) << c.appNr;
    }

    TicketStation station;
    station.AppNr = 12;
    station.stationName = QStringLiteral("Verpackungsstation Süd 12");
    station.connectionCode = QStringLiteral("MUELLER");
    ProductionRecord record;
    // Stamping puts the station name, cut to 16 characters, in place of the batch and copies the
    // connection code; the title adds " - " to the name.
    fixedtext::set(record.barcode.batch, "2311150042xxxxxxxxxxxxxxxxxxxxx");
    station.StampRecord(record);
    EXPECT_EQ(fixedtext::str(record.barcode.batch), std::string("Verpackungsstati"));
    EXPECT_EQ(fixedtext::str(record.connectionCode), std::string("MUELLER"));
    EXPECT_EQ(station.TicketTitle(), QStringLiteral("Verpackungsstation Süd 12 - "));

    CPrintList list;
    // Hand-over writes the station mark, sets the handed-over flag to 1 and copies the connection
    // code into the list.
    station.StampHandOver(list);
    EXPECT_EQ(list.stationMark, '<');
    EXPECT_EQ(list.handedOver, 1);
    EXPECT_EQ(fixedtext::str(list.connectionCode), std::string("MUELLER"));
}

} // namespace
