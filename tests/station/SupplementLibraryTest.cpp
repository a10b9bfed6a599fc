// The supplementary-ticket library as the station loads it: by file name, its entry points
// resolved by name, the record handed over as its byte image.
#include "Latin1.h"
#include "ProductionRecord.h"
#include "RecordingSurface.h"
#include "SupplementLibrary.h"
#include "TessanoSupplement.h"

#include <gtest/gtest.h>

#include <QLibrary>

namespace {

// The library path comes from the macro TESSANO_SUPPLEMENT_LIBRARY, which has to expand to a
// string literal for QStringLiteral to accept it.
const QString kLibrary = QStringLiteral(TESSANO_SUPPLEMENT_LIBRARY);

// Each field is filled with a value the ticket test can find again as its own drawn text, for
// example plateFormat1 745 and plateFormat2 605, which the ticket shows as "745 x 605".
ProductionRecord sampleRecord()
{
    ProductionRecord r;
    r.jobNumber = 41003;
    r.plateFormat1 = 745;
    r.plateFormat2 = 605;
    r.supplementPlates = 200;
    toFixed(r.articleNumber, QStringLiteral("VP-0300-0745"));
    toFixed(r.articleText, QStringLiteral("Violettplatte CTP 0,30 mm 745 x 605"));
    toFixed(r.processOrder, QStringLiteral("PA-7001240"));
    toFixed(r.barcode.batch, QStringLiteral("C240517007"));
    // The date goes in with a two-digit year, and the ticket test expects "17.05.2024", so the
    // year is widened somewhere between the record and the drawing.
    r.SetCompletionDate("17.05.24");
    return r;
}

TEST(SupplementLibrary, LoadsAndResolvesItsEntryPoints)
{
    SupplementLibrary library;
    library.load(kLibrary);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.hasPrint());
    EXPECT_TRUE(library.hasAbout());
    EXPECT_TRUE(library.About().startsWith(QStringLiteral("ZusatzZettel Version ")));
    EXPECT_EQ(SupplementLibrary::fileIn(QStringLiteral("/opt/t")), QStringLiteral("/opt/t/libZusatzZettel.so"));

    // A failed load after a successful one must not keep the earlier library: loaded state, both
    // entry points and the About text all have to come back empty.
    library.load(QStringLiteral("/nonexistent/libZusatzZettel.so"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.hasPrint());
    EXPECT_FALSE(library.hasAbout());
    EXPECT_TRUE(library.About().isEmpty());
    RecordingSurface surface;
    // Print on an unloaded library returns false and must leave the surface untouched, so there is
    // no half-drawn ticket.
    EXPECT_FALSE(library.Print(surface, sampleRecord()));
    EXPECT_TRUE(surface.calls().empty());
}

TEST(SupplementLibrary, DrawsTheRecordsTicket)
{
    SupplementLibrary library;
    library.load(kLibrary);
    ASSERT_TRUE(library.hasPrint());
    RecordingSurface surface;
    ASSERT_TRUE(library.Print(surface, sampleRecord()));

    const QStringList texts = surface.drawnTexts();
    for (const char* expected : {"Zusatzzettel", "41003", "VP-0300-0745", "Violettplatte CTP 0,30 mm 745 x 605",
                                 "745 x 605", "C240517007", "PA-7001240", "17.05.2024", "200"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // Exactly two barcodes, in order: article number first, batch second, each compared as raw
    // bytes.
    const auto bars = surface.calls(RecordingSurface::Op::Barcode);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].data, QByteArray("VP-0300-0745"));
    EXPECT_EQ(bars[1].data, QByteArray("C240517007"));
    // Everything inside the printable area.
    for (const auto& call : surface.calls(RecordingSurface::Op::Line)) {
        // Each line is checked by the min and max of its ends because a line may be drawn in
        // either direction.
        EXPECT_GE(std::min(call.x1, call.x2), 0);
        EXPECT_LE(std::max(call.x1, call.x2), surface.Width());
        EXPECT_GE(std::min(call.y1, call.y2), 0);
        EXPECT_LE(std::max(call.y1, call.y2), surface.Height());
    }
}

TEST(SupplementLibrary, EntryPointRefusesWhatIsNotARecord)
{
    // A raw QLibrary is used here so the test can call the C entry point with arguments the
    // SupplementLibrary wrapper would never pass.
    QLibrary library(kLibrary);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto print = reinterpret_cast<SupplementPrintFn>(library.resolve("Print"));
    ASSERT_NE(print, nullptr);
    RecordingSurface surface;
    const ProductionRecord::Bytes bytes = sampleRecord().encode();
    // A null surface, null data or an image one byte short each returns 0, and none of them may
    // draw anything.
    EXPECT_EQ(print(nullptr, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(print(&surface, nullptr, bytes.size()), 0);
    EXPECT_EQ(print(&surface, bytes.data(), bytes.size() - 1), 0);
    EXPECT_TRUE(surface.calls().empty());
    // Texts that fill their arrays without a terminator are read only up to the array's end.
    ProductionRecord::Bytes unterminated = bytes;
    // The fill is placed at the struct's offset of articleText, so it relies on the byte image
    // sharing the struct's layout; 64 'X' bytes fill the text with no terminator.
    std::fill(unterminated.begin() + offsetof(ProductionRecord, articleText),
              unterminated.begin() + offsetof(ProductionRecord, articleText) + 64, 'X');
    EXPECT_EQ(print(&surface, unterminated.data(), unterminated.size()), 1);
    // The drawn text is exactly 64 X's: reading stopped at the array's end and did not run on into
    // the next field.
    EXPECT_TRUE(surface.drawnTexts().contains(QString(64, QLatin1Char('X'))));
}

} // namespace
