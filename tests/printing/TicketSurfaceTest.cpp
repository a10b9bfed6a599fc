// The painter surface: the 0.1 mm mapping, fonts that come out at the requested size, text
// centred on its line, and barcodes that stay inside their rectangle.
#include "BarcodeBars.h"
#include "QPainterSurface.h"
#include "TicketFonts.h"
#include "TicketSurface.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace {

// Shared by page() and px(); px() divides by 254 because one inch is 254 tenths of a millimetre.
constexpr int kDpi = 300;

// A 100 x 60 mm white page at 300 dpi: 0.1 mm is 300/254 pixels.
QImage page()
{
    // 100 mm at 300 dpi is 100 / 25.4 * 300 = 1181.1 pixels and 60 mm is 708.7, so 1181 x 709.
    QImage image(1181, 709, QImage::Format_RGB32);
    // 300 / 0.0254 = 11811.02 dots per metre, rounded by the +0.5 and the cast to 11811; Width()
    // and Height() in the mapping test expect 1000 x 600 tenths for this image.
    image.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    return image;
}

// Rounds to the nearest pixel: px(100) = 118.11 gives 118, px(900) = 1062.99 gives 1063.
int px(int tenths)
{
    return static_cast<int>(tenths * kDpi / 254.0 + 0.5);
}

// Bounding box of the dark pixels, or an empty rect.
QRect ink(const QImage& image)
{
    // A default QRect is null, and |= with a null rect yields the other one, so the box starts at
    // the first pixel darker than grey 128 and stays empty on a white page.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(BarcodeBarsTest, EncodesBothSymbologiesWithQuietZones)
{
    // Ten digits make five digit pairs, hence the five times five bars in the count below.
    const BarcodeBars itf = BarcodeBars::Encode(BarcodeSymbology::Code25, "0012345678");
    ASSERT_TRUE(itf.ok) << itf.error.toStdString();
    // Interleaved 2 of 5: start (2 bars), 5 bars per pair of digits, stop (2 bars).
    EXPECT_EQ(itf.bars.size(), 2u + 5u * 5u + 2u);
    // The first bar must start at least ten of its own widths from the left edge, and the last
    // must end at least 10 units before the symbol's total width.
    EXPECT_GE(itf.bars.front().x, 10.0 * (itf.bars.front().width)) << "quiet zone on the left";
    EXPECT_LE(itf.bars.back().x + itf.bars.back().width, itf.width - 10.0);

    // QByteArray::replace turns the two-byte UTF-8 form of the umlaut into one Latin-1 byte, so
    // the encoder gets a byte outside ASCII.
    const BarcodeBars c128 = BarcodeBars::Encode(BarcodeSymbology::Code23, QByteArray("4711-0815 Grün").replace("ü", "\xfc"));
    ASSERT_TRUE(c128.ok) << c128.error.toStdString();
    EXPECT_GT(c128.bars.size(), 20u);

    // An empty text, an odd digit count and a letter among the digits are each rejected by the
    // digit-pair symbology; 500 letters are too many for the other one.
    for (const QByteArray& bad : {QByteArray(), QByteArray("123"), QByteArray("12a4")})
        EXPECT_FALSE(BarcodeBars::Encode(BarcodeSymbology::Code25, bad).ok) << bad.constData();
    EXPECT_FALSE(BarcodeBars::Encode(BarcodeSymbology::Code23, QByteArray(500, 'A')).ok);
}

TEST(QPainterSurfaceTest, MapsTenthsOfMillimetres)
{
    QImage image = page();
    QPainter painter(&image);
    {
        // The inner block ends the surface's life before painter.end(), so everything it drew is
        // finished before the image is scanned.
        QPainterSurface surface(painter);
        EXPECT_EQ(surface.Width(), 1000);
        EXPECT_EQ(surface.Height(), 600);
        surface.Line(100, 200, 900, 200);
    }
    painter.end();
    const QRect box = ink(image);
    // One pixel of tolerance covers the rounding in px() and the pen width.
    EXPECT_NEAR(box.left(), px(100), 1);
    EXPECT_NEAR(box.right(), px(900), 1);
    EXPECT_NEAR(box.top(), px(200), 1);
}

TEST(QPainterSurfaceTest, FontsComeOutAtTheirCellSizeAndAverageWidth)
{
    QImage image = page();
    QPainter painter(&image);
    QPainterSurface surface(painter);
    const TicketFonts f = TicketFonts::Derive();
    const QString sample = QStringLiteral("Offsetplatte positiv, Zwischenlage Papier 0,30 mm");
    // SCOPED_TRACE labels each failure with the font height, since all six fonts run through the
    // same checks.
    for (const TicketFont& font : {f.small, f.normal, f.bold, f.title, f.big, f.medium}) {
        SCOPED_TRACE(font.height);
        const QSize s = surface.Measure(sample, font);
        EXPECT_EQ(s.height(), font.height);
        // The average advance must fall between 0.8 and 1.25 times the font's nominal width.
        const double perChar = double(s.width()) / sample.size();
        EXPECT_GT(perChar, 0.8 * font.width);
        EXPECT_LT(perChar, 1.25 * font.width);
    }
    // For the same sample text, bigNarrow must come out narrower than big.
    EXPECT_GT(surface.Measure(sample, f.big).width(), surface.Measure(sample, f.bigNarrow).width());
}

TEST(QPainterSurfaceTest, TextIsCentredOnItsLine)
{
    QImage image = page();
    QPainter painter(&image);
    const TicketFonts f = TicketFonts::Derive();
    QSize extent;
    {
        QPainterSurface surface(painter);
        // y = 300 is the middle of the line; Text() returns the extent in tenths, which the checks
        // below use. "HÄgy" reaches up to the umlaut and down to the descender.
        extent = surface.Text(100, 300, QStringLiteral("HÄgy"), f.title);
    }
    painter.end();
    const QRect box = ink(image);
    ASSERT_FALSE(box.isEmpty());
    // The ink must fit within half the returned height above and below the line, with one pixel to
    // spare on each side.
    EXPECT_GE(box.top(), px(300 - extent.height() / 2) - 1);
    EXPECT_LE(box.bottom(), px(300 + extent.height() / 2) + 1);
    // px(15) is 18 pixels of room for the side bearing of the first glyph.
    EXPECT_NEAR(box.left(), px(100), px(15));
    EXPECT_LE(box.right(), px(100 + extent.width()) + 1);
}

TEST(QPainterSurfaceTest, BarcodeStaysInItsRectangleAndFailureLeavesAFrame)
{
    {
        QImage image = page();
        QPainter painter(&image);
        {
            QPainterSurface surface(painter);
            surface.Barcode(BarcodeSymbology::Code25, "00012345", TicketRect{100, 100, 700, 280});
        }
        painter.end();
        const QRect box = ink(image);
        ASSERT_FALSE(box.isEmpty());
        // The rectangle is 600 tenths wide; px(600) = 709, and 709 / 20 = 35 pixels of quiet zone
        // must stay blank on each side.
        EXPECT_GE(box.left(), px(100) + px(600) / 20) << "left quiet zone kept";
        EXPECT_LE(box.right(), px(700) - px(600) / 20) << "right quiet zone kept";
        // The bars fill the full height of the rectangle, from 100 to 280.
        EXPECT_NEAR(box.top(), px(100), 1);
        EXPECT_NEAR(box.bottom(), px(280), 1);
    }
    {
        QImage image = page();
        QPainter painter(&image);
        {
            QPainterSurface surface(painter);
            // "123" cannot be encoded, so only a frame is expected; the empty text with a
            // zero-width rectangle must add no ink outside that frame.
            surface.Barcode(BarcodeSymbology::Code25, "123", TicketRect{100, 100, 250, 280});
            surface.Barcode(BarcodeSymbology::Code25, "", TicketRect{100, 100, 100, 280});
        }
        painter.end();
        const QRect box = ink(image);
        EXPECT_NEAR(box.left(), px(100), 1);
        EXPECT_NEAR(box.right(), px(250), 1);
        // px(175) = 207 and px(190) = 224, the middle of the frame, must stay white.
        EXPECT_GT(qGray(image.pixel(px(175), px(190))), 128) << "only a frame, no bars";
    }
}

TEST(TicketSurfaceTest, DateIsTheLocalDate)
{
    // Both times are local and close to midnight, so converting them to another zone before
    // formatting would change the day; the expected form is dd.MM.yyyy.
    const qint64 t = QDateTime(QDate(2023, 3, 5), QTime(0, 30)).toSecsSinceEpoch();
    EXPECT_EQ(TicketSurface::DateText(t), QStringLiteral("05.03.2023"));
    EXPECT_EQ(TicketSurface::DateText(QDateTime(QDate(2007, 12, 31), QTime(23, 59)).toSecsSinceEpoch()),
              QStringLiteral("31.12.2007"));
}

} // namespace
