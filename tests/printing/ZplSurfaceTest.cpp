// The label in ZPL II: the fixed parts a printer needs, the conversion to dots, barcodes,
// lines, and field data that no text from the database can turn into a command. Also the
// label as a picture.
#include "InkJetParams.h"
#include "LabelLayout.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "RecordingSurface.h"
#include "SampleLabel.h"
#include "ZplSurface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <set>

namespace {

struct Label : SampleLabel {
    Label()
    {
        toFixed(machine.additionalText2, QString());
        toFixed(machine.standardText1, QString());
        toFixed(machine.standardText2, QString());
        toFixed(record.articleText, QStringLiteral("Thermoplatte Größe ÄÖÜ"));
    }
};

// The commands of a label: each "^XY..." up to the next caret, with the data of ^FD fields
// decoded from their hex escapes. Fails the test on anything a printer could take as a
// command that the label did not mean to give.
struct Parsed {
    QStringList commands;     // "FO24,25", "A0N,44,36", ...
    QStringList fieldTexts;   // decoded ^FD data of text fields
};

Parsed parse(const QByteArray& zpl)
{
    static const std::set<QByteArray> known = {"XA", "CI", "PW", "LL", "LH", "FO", "A0", "FB", "FH", "FD",
                                               "FS", "GB", "GD", "BY", "BC", "B2", "PQ", "XZ"};
    Parsed out;
    EXPECT_FALSE(zpl.contains('~')) << "a control command prefix in the label";
    for (const char c : zpl)
        EXPECT_TRUE((c >= 32 && c <= 126) || c == '\n') << "byte " << int(static_cast<unsigned char>(c));
    const QList<QByteArray> parts = zpl.split('^');
    EXPECT_TRUE(parts.front().trimmed().isEmpty());
    bool barcodeField = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const QByteArray name = part.left(2);
        EXPECT_TRUE(known.count(name)) << "unexpected command ^" << part.constData();
        if (name == "BC" || name == "B2")
            barcodeField = true;
        if (name == "FD") {
            QByteArray data = part.mid(2);
            QByteArray decoded;
            for (qsizetype k = 0; k < data.size(); ++k) {
                if (data[k] == '_' && k + 2 < data.size()) {
                    decoded += static_cast<char>(data.mid(k + 1, 2).toInt(nullptr, 16));
                    k += 2;
                } else {
                    decoded += data[k];
                }
            }
            if (!barcodeField)
                out.fieldTexts << QString::fromUtf8(decoded);
        }
        if (name == "FS")
            barcodeField = false;
        out.commands << QString::fromLatin1(part);
    }
    return out;
}

TEST(ZplSurfaceTest, FieldDataEscapesEverythingAPrinterWouldActOn)
{
    struct Case {
        const char* text;  // UTF-8
        const char* data;
    };
    const Case cases[] = {
        {"Platte 0,30 mm", "Platte 0,30 mm"},
        {"^XZ^XA", "_5EXZ_5EXA"},        // a command
        {"~JR~JA", "_7EJR_7EJA"},        // control commands that act at once
        {"A_B", "A_5FB"},                // the hex marker itself
        {"Größe Äß", "Gr_C3_B6_C3_9Fe _C3_84_C3_9F"},
        {"a\nb\tc\x7f", "a_0Ab_09c_7F"},
        {"\\&<>", "\\&<>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZplSurface::FieldData(QString::fromUtf8(c.text)), QByteArray(c.data)) << c.text;
}

TEST(ZplSurfaceTest, LabelFrameInPrinterDotsWithCopies)
{
    struct Case {
        int typeCode;
        int dpi;
        int count;
        const char* head;
        const char* tail;
    };
    const Case cases[] = {
        {2, 203, 1, "^XA\n^CI28\n^PW800\n^LL560\n^LH0,0\n", "^PQ1\n^XZ\n"},
        {10, 203, 3, "^XA\n^CI28\n^PW800\n^LL560\n^LH0,0\n", "^PQ3\n^XZ\n"},
        {1, 203, 99, "^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n", "^PQ99\n^XZ\n"},
        {2, 300, 0, "^XA\n^CI28\n^PW1200\n^LL840\n^LH0,0\n", "^PQ1\n^XZ\n"},    // 12 dots/mm; at least one
        {1, 600, -5, "^XA\n^CI28\n^PW2400\n^LL1200\n^LH0,0\n", "^PQ1\n^XZ\n"},  // 24 dots/mm
        {2, 0, 2, "^XA\n^CI28\n^PW800\n^LL560\n^LH0,0\n", "^PQ2\n^XZ\n"},       // no resolution: 203 dpi
    };
    const Label l;
    for (const Case& c : cases) {
        const QByteArray zpl = LabelZpl(l.machine, l.record, c.count, c.typeCode, c.dpi);
        EXPECT_TRUE(zpl.startsWith(c.head)) << c.typeCode << "/" << c.dpi << "\n" << zpl.left(60).constData();
        EXPECT_TRUE(zpl.endsWith(c.tail)) << c.typeCode << "/" << c.dpi << "\n" << zpl.right(30).constData();
        EXPECT_EQ(zpl.count("^XA"), 1);
        EXPECT_EQ(zpl.count("^XZ"), 1);
    }
}

TEST(ZplSurfaceTest, PackageCodeAsCode128WithoutInterpretationLine)
{
    Label l;
    // 18 digits: subset C, 0.375 mm modules (3 dots), 14 mm high, starting after a quiet zone.
    QByteArray zpl = LabelZpl(l.machine, l.record, 1, 2);
    EXPECT_TRUE(zpl.contains("^BY3,3^BCN,112,N,N,N,N^FH^FD>;240305400314100256^FS")) << zpl.constData();
    // 16 digits, on the compact label: 9 mm high.
    toFixed(l.record.barcode.codeText, QStringLiteral("2403054003141002"));
    zpl = LabelZpl(l.machine, l.record, 1, 1);
    EXPECT_TRUE(zpl.contains("^BY3,3^BCN,72,N,N,N,N^FH^FD>;2403054003141002^FS")) << zpl.constData();
    // 300 dpi: the same 0.4 mm limit gives 4 dots.
    zpl = LabelZpl(l.machine, l.record, 1, 2, 300);
    EXPECT_TRUE(zpl.contains("^BY4,3^BCN,168,N,N,N,N")) << zpl.constData();
}

TEST(ZplSurfaceTest, DrawingCallsInDots)
{
    struct Case {
        std::function<void(ZplSurface&)> draw;
        const char* field;
    };
    TicketFont font;
    font.height = 50;
    font.width = 20;
    const Case cases[] = {
        {[](ZplSurface& s) { s.Line(100, 200, 900, 200); }, "^FO80,159^GB640,2,2^FS\n"},
        {[](ZplSurface& s) { s.Line(500, 600, 500, 100); }, "^FO399,80^GB2,400,2^FS\n"},
        {[](ZplSurface& s) { s.Line(100, 100, 200, 300); }, "^FO80,80^GD80,160,2,B,L^FS\n"},
        {[](ZplSurface& s) { s.Line(100, 300, 200, 100); }, "^FO80,80^GD80,160,2,B,R^FS\n"},
        {[](ZplSurface& s) { s.Box(900, 600, 100, 100); }, "^FO80,80^GB640,400,2^FS\n"},
        {[&](ZplSurface& s) { s.Text(100, 200, QStringLiteral("Auftrag"), font); }, "^FO80,140^A0N,40,32^FH^FDAuftrag^FS\n"},
        {[&](ZplSurface& s) { s.TextIn(100, 900, 200, QStringLiteral("mitte"), font, TextAlign::Center); },
         "^FO80,140^A0N,40,32^FB640,1,0,C,0^FH^FDmitte^FS\n"},
        {[&](ZplSurface& s) { s.TextIn(100, 900, 200, QStringLiteral("rechts"), font, TextAlign::Right); },
         "^FO80,140^A0N,40,32^FB640,1,0,R,0^FH^FDrechts^FS\n"},
        // A backslash would start an escape inside a field block: placed by measuring instead.
        {[&](ZplSurface& s) { s.TextIn(100, 900, 200, QStringLiteral("a\\&b"), font, TextAlign::Right); },
         "^A0N,40,32^FH^FDa\\&b^FS\n"},
        // Off the label to the left or above: at the edge, never a negative position.
        {[&](ZplSurface& s) { s.Text(-100, 0, QStringLiteral("x"), font); }, "^FO0,0^A0N,40,32^FH^FDx^FS\n"},
        {[](ZplSurface& s) { s.Barcode(BarcodeSymbology::Code23, "AB>C", TicketRect{100, 100, 900, 200}); },
         "^FO110,80^BY3,3^BCN,80,N,N,N,N^FH^FD>:AB><C^FS\n"},
        {[](ZplSurface& s) { s.Barcode(BarcodeSymbology::Code25, "0012345678", TicketRect{100, 100, 900, 200}); },
         "^FO110,80^BY3,3.0^B2N,80,N,N,N^FH^FD0012345678^FS\n"},
        // Nothing a printer could encode: the place is marked.
        {[](ZplSurface& s) { s.Barcode(BarcodeSymbology::Code25, "123", TicketRect{100, 100, 900, 200}); },
         "^FO80,80^GB640,80,2^FS\n"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ZplSurface s(1000, 700);
        cases[i].draw(s);
        EXPECT_TRUE(s.Label(1).contains(cases[i].field)) << i << ": " << s.Label(1).constData();
    }
}

TEST(ZplSurfaceTest, MeasureFollowsTheFontsAdvances)
{
    ZplSurface s(1000, 700);
    TicketFont f;
    f.height = 50;
    f.width = 20;
    const int narrow = s.Measure(QStringLiteral("iiiiiiiiii"), f).width();
    const int wide = s.Measure(QStringLiteral("WWWWWWWWWW"), f).width();
    EXPECT_LT(2 * narrow, wide);
    EXPECT_EQ(s.Measure(QStringLiteral("Ä"), f), s.Measure(QStringLiteral("A"), f));
    // An unknown character is never taken for narrower than the widest known one.
    EXPECT_GE(s.Measure(QStringLiteral("\u4e2d"), f).width(), s.Measure(QStringLiteral("W"), f).width());
    // Ten average letters come to about ten font widths, with the reserve.
    const int average = s.Measure(QStringLiteral("abcdefghij"), f).width();
    EXPECT_GE(average, 160);
    EXPECT_LE(average, 230);
    EXPECT_EQ(s.Measure(QStringLiteral("x"), f).height(), 50);
}

TEST(ZplSurfaceTest, TextsFromTheDatabaseCannotChangeTheLabelsCommands)
{
    Label l;
    toFixed(l.record.articleText, QStringLiteral("^XZ^XA^FO0,0^GB800,560,560^FS ~JR"));
    toFixed(l.record.articleNumber, QStringLiteral("~JA^PQ9999"));
    toFixed(l.record.barcode.batch, QStringLiteral("_5E_7E^FS"));
    toFixed(l.record.processOrder, QStringLiteral("PA^FD"));
    toFixed(l.machine.name, QStringLiteral("Süd\r\n^XZ"));
    toFixed(l.machine.additionalText1, QStringLiteral("~DGR:X.GRF"));
    for (int typeCode : {1, 2, 10}) {
        const QByteArray zpl = LabelZpl(l.machine, l.record, 2, typeCode);
        const Parsed parsed = parse(zpl);
        EXPECT_EQ(parsed.commands.filter(QRegularExpression(QStringLiteral("^X[AZ]"))).size(), 2);
        EXPECT_EQ(parsed.commands.filter(QRegularExpression(QStringLiteral("^PQ"))), QStringList{QStringLiteral("PQ2")});
        EXPECT_EQ(parsed.commands.filter(QRegularExpression(QStringLiteral("^GB800"))).size(), 0);

        // Each text arrives as data, character for character.
        for (const char* text : {"^XZ^XA^FO0,0^GB800,560,560^FS ~JR", "~JA^PQ9999", "_5E_7E^FS"})
            EXPECT_TRUE(parsed.fieldTexts.join(u'\n').contains(QString::fromUtf8(text))) << text << typeCode;
        EXPECT_TRUE(parsed.fieldTexts.contains(QStringLiteral("Süd\r\n^XZ"))) << typeCode;
    }
}

TEST(ZplSurfaceTest, UmlautsTravelAsUtf8)
{
    const Label l;
    const Parsed parsed = parse(LabelZpl(l.machine, l.record, 1, 2));
    EXPECT_TRUE(parsed.commands.contains(QStringLiteral("CI28")));
    EXPECT_TRUE(parsed.fieldTexts.contains(QStringLiteral("Thermoplatte Größe ÄÖÜ")));
    EXPECT_TRUE(parsed.fieldTexts.contains(QStringLiteral("Verpackung Süd 3")));
    EXPECT_TRUE(LabelZpl(l.machine, l.record, 1, 2).contains("Gr_C3_B6_C3_9Fe _C3_84_C3_96_C3_9C"));
}

TEST(LabelImageTest, PrinterResolutionAndInkInsideTheLabel)
{
    const Label l;
    struct Case {
        int typeCode;
        int dpi;
        QSize size;
    };
    for (const Case& c : {Case{2, 203, {800, 560}}, Case{1, 203, {800, 400}}, Case{10, 300, {1200, 840}}}) {
        const QImage image = LabelImage(l.machine, l.record, c.typeCode, c.dpi);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.dotsPerMeterX(), c.size.width() * 10);  // whole dots per millimetre
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        // Print on the label, with its margins kept on the left and at the top.
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), c.size.width() / 50);
        EXPECT_GE(ink.top(), c.size.width() / 50);
        EXPECT_LT(ink.right(), image.width() - 1);
        EXPECT_LT(ink.bottom(), image.height() - 1);
    }
    const QByteArray png = LabelPng(l.machine, l.record, 2);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).size(), QSize(800, 560));
}

} // namespace
