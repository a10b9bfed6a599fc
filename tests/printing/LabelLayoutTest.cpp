// The package label on the recording surface: what a label carries for each type code,
// that every text stays on the label however long the database's texts are, and umlauts.
#include "InkJetParams.h"
#include "LabelLayout.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "RecordingSurface.h"
#include "SampleLabel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

using Op = RecordingSurface::Op;

// Adds draw, which sizes a RecordingSurface for the type code and records every call the layout
// makes, for the checks below.
struct Label : SampleLabel {
    using SampleLabel::SampleLabel;

    RecordingSurface draw(int typeCode) const
    {
        // The cases below expect 1000 by 500 for type 1 and 1000 by 700 for the other codes.
        const LabelLayout::Size size = LabelLayout::SizeOf(typeCode);
        RecordingSurface surface(size.width, size.height);
        LabelLayout::Draw(surface, machine, record, typeCode);
        return surface;
    }
};

// Every text, line and barcode lies inside the label.
void expectInside(const RecordingSurface& s)
{
    for (const RecordingSurface::Call& c : s.calls()) {
        // For texts, x1 is the left edge and y1 the vertical centre, so half the extent's height
        // lies on each side of it.
        if (c.op == Op::Text) {
            EXPECT_GE(c.x1, 0) << c.text.toStdString();
            EXPECT_LE(c.x1 + c.extent.width(), s.Width()) << c.text.toStdString();
            EXPECT_GE(c.y1 - c.extent.height() / 2, 0) << c.text.toStdString();
            EXPECT_LE(c.y1 + c.extent.height() / 2, s.Height()) << c.text.toStdString();
        } else if (c.op == Op::Line) {
            // Line ends may lie on the edge itself.
            for (int x : {c.x1, c.x2})
                EXPECT_TRUE(x >= 0 && x <= s.Width());
            for (int y : {c.y1, c.y2})
                EXPECT_TRUE(y >= 0 && y <= s.Height());
        } else if (c.op == Op::Barcode) {
            EXPECT_GE(c.rect.left, 0);
            EXPECT_LE(c.rect.right, s.Width());
            EXPECT_GE(c.rect.top, 0);
            EXPECT_LE(c.rect.bottom, s.Height());
        }
    }
}

// No two texts overlap (the caption beside its value included).
void expectNoOverlap(const RecordingSurface& s)
{
    // Every pair of texts is checked, each pair once.
    const std::vector<RecordingSurface::Call> texts = s.calls(Op::Text);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const auto& a = texts[i];
            const auto& b = texts[j];
            // Boxes follow expectInside: y1 is the centre of the text.
            const QRect ra(a.x1, a.y1 - a.extent.height() / 2, a.extent.width(), a.extent.height());
            const QRect rb(b.x1, b.y1 - b.extent.height() / 2, b.extent.width(), b.extent.height());
            EXPECT_FALSE(ra.intersects(rb)) << a.text.toStdString() << " / " << b.text.toStdString();
        }
}

// Type code, expected label size, whether the process order appears, and the barcode data.
struct ContentCase {
    int typeCode;
    int width;
    int height;
    bool partNumber;
    const char* code;
};

class LabelContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LabelContent, CarriesPackageJobArticleStationAndTexts)
{
    const ContentCase& c = GetParam();
    const Label label(c.code);
    const RecordingSurface s = label.draw(c.typeCode);
    EXPECT_EQ(s.Width(), c.width);
    EXPECT_EQ(s.Height(), c.height);

    const QStringList texts = s.drawnTexts();
    // Texts every type code must show as whole entries.
    for (const char* expected : {"Verpackung Süd 3", "05.03.2024", "Auftrag", "41002", "Artikel", "TP-0300-1030",
                                 "Thermoplatte CTP 0,30 mm Größe", "Charge", "C240305A12", "Viertelstunde",
                                 "40 (10:00-10:15)"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromLatin1(c.code)));
    // The station's texts, all of them, on their own lines or sharing one.
    const QString all = texts.join(u'\n');
    // Station texts may share one line, so the joined text is searched rather than whole entries.
    for (const char* text : {"Hergestellt in Weißenburg", "Zusatz zwei", "Vor Nässe schützen", "Nicht stürzen"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;

    // The process order caption and its value appear only when bit 8 is set.
    EXPECT_EQ(texts.contains(QStringLiteral("Prozessauftrag")), c.partNumber);
    EXPECT_EQ(texts.contains(QStringLiteral("PA-7001232")), c.partNumber);

    const auto barcodes = s.calls(Op::Barcode);
    ASSERT_EQ(barcodes.size(), 1u);
    EXPECT_EQ(barcodes[0].symbology, BarcodeSymbology::Code23);
    EXPECT_EQ(barcodes[0].data, QByteArray(c.code));
    // A symbol a hand scanner reads: at least 8 mm high.
    EXPECT_GE(barcodes[0].rect.height(), 80);
    expectInside(s);
    expectNoOverlap(s);
}

// Bit 8 adds the process order; 1 and 2 pick a layout and other codes fall back to the standard
// 1000 by 700; 0x10001 acts as 1 because only the low 16 bits count. Codes of 16 and 18 digits
// both occur.
INSTANTIATE_TEST_SUITE_P(
    TypeCodes, LabelContent,
    ::testing::Values(ContentCase{1, 1000, 500, false, "240305400314100256"},
                      ContentCase{1 | 8, 1000, 500, true, "2403054003141002"},
                      ContentCase{2, 1000, 700, false, "2403054003141002"},
                      ContentCase{2 | 8, 1000, 700, true, "240305400314100256"},
                      ContentCase{0, 1000, 700, false, "240305400314100256"},     // unknown: standard
                      ContentCase{7 | 8, 1000, 700, true, "240305400314100256"},  // unknown: standard
                      ContentCase{0x10001, 1000, 500, false, "2403054003141002"}));  // only the low 16 bits

TEST(LabelLayoutTest, LongTextsAreNarrowedThenCutInsideTheLabel)
{
    bool sawCut = false;
    // 9 and 10 are types 1 and 2 with bit 8, so the process order line is filled too.
    for (int typeCode : {1, 2, 9, 10}) {
        Label label;
        // Each text is filled as long as its fixed field allows.
        toFixed(label.machine.name, QString(31, QLatin1Char('W')));
        toFixed(label.record.articleNumber, QString(31, QLatin1Char('8')));
        toFixed(label.record.articleText, QStringLiteral("Thermoplatte ") + QString(50, QLatin1Char('M')));
        toFixed(label.record.barcode.batch, QString(31, QLatin1Char('B')));
        toFixed(label.record.processOrder, QString(15, QLatin1Char('P')));
        for (auto* text : {&label.machine.additionalText1, &label.machine.additionalText2})
            toFixed(*text, QString(63, QLatin1Char('Z')));
        const RecordingSurface s = label.draw(typeCode);
        SCOPED_TRACE(typeCode);
        expectInside(s);
        expectNoOverlap(s);

        // A text that is too long is first narrowed (never below 60 % of its width), and cut
        // only when that is not enough; what is printed is then its beginning and "...".
        const QString z(63, QLatin1Char('Z'));
        const QStringList originals = {QString(31, QLatin1Char('W')), QStringLiteral("Thermoplatte ") + QString(50, QLatin1Char('M')),
                                       QString(31, QLatin1Char('B')), z + QStringLiteral("  \u00B7  ") + z};
        for (const RecordingSurface::Call& c : s.calls(Op::Text)) {
            if (!c.text.endsWith(QStringLiteral("...")))
                continue;
            sawCut = true;
            // chopped(3) drops the "...", leaving the beginning that was shown.
            const QString start = c.text.chopped(3);
            EXPECT_FALSE(start.isEmpty());
            EXPECT_TRUE(std::any_of(originals.begin(), originals.end(), [&](const QString& o) { return o.startsWith(start); }))
                << c.text.toStdString();
        }
        // The fonts' widths on a label with short texts, by their (distinct) heights.
        std::map<int, int> wanted;
        // Reference widths come from a label with short texts, keyed by font height.
        for (const RecordingSurface::Call& c : Label().draw(typeCode).calls(Op::Text))
            wanted[c.font.height] = c.font.width;
        for (const RecordingSurface::Call& c : s.calls(Op::Text)) {
            ASSERT_TRUE(wanted.count(c.font.height)) << c.text.toStdString();
            // Rounds 60 % up: a reference width of 20 gives (120 + 9) / 10 = 12, and 15 gives 9.
            EXPECT_GE(c.font.width, (wanted[c.font.height] * 6 + 9) / 10) << c.text.toStdString();
        }
        // The article number's 31 characters fit once narrowed: they are never cut.
        EXPECT_TRUE(s.drawnTexts().contains(QString(31, QLatin1Char('8'))));
    }
    // At least one type code must have had to cut a text.
    EXPECT_TRUE(sawCut);
}

TEST(LabelLayoutTest, FitNarrowsToTheLimitAndCutsOnlyBeyondIt)
{
    RecordingSurface s;
    TicketFont f;
    f.height = 40;
    f.width = 20;
    struct Case {
        QString text;
        int maxWidth;
        QString shown;
        int fontWidth;
    };
    // The cases make each character as wide as the font: ten at 20 need 200; 150 allows 15 each;
    // 120 gives 12, the 60 % floor; 110 then fits nine characters, "abcdef..."; 84 fits seven, "ab
    // ..." with the blanks dropped; 20 fits not even "..."; empty text keeps its width of 20.
    const Case cases[] = {
        {QStringLiteral("abcde"), 100, QStringLiteral("abcde"), 20},      // fits as it is
        {QStringLiteral("abcdefghij"), 150, QStringLiteral("abcdefghij"), 15},  // narrowed
        {QStringLiteral("abcdefghij"), 120, QStringLiteral("abcdefghij"), 12},  // at the limit
        {QStringLiteral("abcdefghij"), 110, QStringLiteral("abcdef..."), 12},   // cut
        {QStringLiteral("ab  cdefgh"), 84, QStringLiteral("ab..."), 12},        // no blank before "..."
        {QStringLiteral("abcdefghij"), 20, QString(), 12},                      // not even "..." fits
        {QString(), 100, QString(), 20},
    };
    for (const Case& c : cases) {
        const LabelLayout::Fitted fitted = LabelLayout::Fit(s, c.text, f, c.maxWidth);
        EXPECT_EQ(fitted.text, c.shown) << c.text.toStdString() << " in " << c.maxWidth;
        EXPECT_EQ(fitted.font.width, c.fontWidth) << c.text.toStdString() << " in " << c.maxWidth;
        // The shown text never exceeds the limit, with negative limits taken as 0.
        EXPECT_LE(RecordingSurface::Metric(fitted.text, fitted.font).width(), std::max(c.maxWidth, 0));
    }
}

TEST(LabelLayoutTest, StandardTextsOnlyWhenTheMachineRecordAllowsThem)
{
    Label label;
    // A non-zero noStandardText drops the standard texts but keeps the station's own.
    label.machine.noStandardText = 1;
    const QString all = label.draw(2).drawnTexts().join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Hergestellt in Weißenburg")));
    EXPECT_FALSE(all.contains(QStringLiteral("Vor Nässe schützen")));
    EXPECT_FALSE(all.contains(QStringLiteral("Nicht stürzen")));
}

TEST(LabelLayoutTest, PackageFieldsAsPrinted)
{
    struct Case {
        int day, month, year;
        const char* date;
    };
    // The two-digit year is printed with 2000 added, and zero day and month are printed as they
    // are.
    for (const Case& c : {Case{5, 3, 24, "05.03.2024"}, Case{31, 12, 99, "31.12.2099"}, Case{0, 0, 0, "00.00.2000"}})
        EXPECT_EQ(LabelLayout::DateText(c.day, c.month, c.year), QString::fromLatin1(c.date));
    struct Quarter {
        int q;
        const char* text;
    };
    // Quarter q starts q × 15 minutes after midnight: 40 gives 600 minutes, 10:00; 95 ends at
    // 24:00; values outside 0 to 95 print as the bare number.
    for (const Quarter& c : {Quarter{0, "0 (00:00-00:15)"}, Quarter{40, "40 (10:00-10:15)"},
                             Quarter{95, "95 (23:45-24:00)"}, Quarter{96, "96"}, Quarter{-1, "-1"}})
        EXPECT_EQ(LabelLayout::QuarterHourText(c.q), QString::fromLatin1(c.text));
}

TEST(LabelLayoutTest, AMissingCodeDrawsNoBarcodeButTheRest)
{
    // With an empty code no barcode is drawn, while the texts and lines still are.
    Label label("");
    const RecordingSurface s = label.draw(2);
    EXPECT_TRUE(s.calls(Op::Barcode).empty());
    EXPECT_TRUE(s.drawnTexts().contains(QStringLiteral("C240305A12")));
    expectInside(s);
}

} // namespace
