// The labels as someone else reads them: the ZPL that reaches a network printer, captured on
// a loopback server, rendered by an independent ZPL renderer, and its barcode decoded by
// zbarimg back to the package code; the same for the simulated printer's picture. Also that
// no text of a label with long database texts runs off the rendered label.
#include "InkJetParams.h"
#include "LabelLayout.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "SampleLabel.h"
#include "ZplLabelPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Set at build time; it holds render.js and the npm-installed zpl-renderer-js.
const QString kToolDir = QStringLiteral(ZPL_RENDER_DIR);

// Texts with what a printer could take as commands.
struct Package : SampleLabel {
    // Adds umlauts and caret and tilde sequences to the sample's texts; the tests still expect the
    // exact ZPL, a label of the right size and the package code decoded from it.
    explicit Package(const char* code) : SampleLabel(code)
    {
        toFixed(machine.additionalText2, QStringLiteral("Charge prüfen ^XZ ~JR"));
        toFixed(machine.standardText2, QStringLiteral("Nicht stürzen, nicht werfen"));
        toFixed(record.articleText, QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790 Größe ÄÖÜ"));
        toFixed(record.barcode.batch, QStringLiteral("C240305^A12"));
    }
};

class LabelRender : public ::testing::Test {
protected:
    // A missing node or npm skips the test; a missing renderer install or zbarimg fails it, so a
    // machine that is only partly set up is noticed.
    void SetUp() override
    {
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
            GTEST_SKIP() << "node/npm not installed";
        ASSERT_TRUE(QFileInfo::exists(kToolDir + QStringLiteral("/node_modules/zpl-renderer-js/package.json")))
            << "the renderer is not installed: run the ctest zpl_render_install first";
        zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is not installed";
        ASSERT_TRUE(dir.isValid());
        // TESSANO_KEEP_RENDERS=1 keeps the labels and pictures to look at.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("TESSANO_KEEP_RENDERS"));
        if (!dir.autoRemove())
            std::printf("labels in %s\n", qPrintable(dir.path()));
    }

    // Waits up to 120 s. Without an exitCode pointer a nonzero exit fails the test; with one the
    // caller gets the code, so decode turns a picture without a readable code into a wrong list
    // instead.
    static QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, arguments);
        const bool finished = p.waitForFinished(120000);
        EXPECT_TRUE(finished) << program.toStdString();
        if (exitCode)
            *exitCode = p.exitCode();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() != 0 && !exitCode)
            ADD_FAILURE() << program.toStdString() << ": " << err.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The label rendered by the outside renderer.
    QImage render(const QByteArray& zpl, int typeCode, const QString& name)
    {
        const QString zplFile = dir.filePath(name + QStringLiteral(".zpl"));
        const QString pngFile = dir.filePath(name + QStringLiteral(".png"));
        QFile f(zplFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zpl);
        f.close();
        const LabelLayout::Size size = LabelLayout::SizeOf(typeCode);
        // The layout size is in tenths of a millimetre: width / 10 gives millimetres and the
        // renderer draws 8 dots per mm, so a width of 1000 becomes 100 mm and 800 px.
        run(node, {kToolDir + QStringLiteral("/render.js"), zplFile, pngFile, QString::number(size.width / 10),
                   QString::number(size.height / 10), QStringLiteral("8")});
        return QImage(pngFile);
    }

    // The codes zbarimg reads in the picture.
    QStringList decode(const QString& pngFile)
    {
        int code = 0;
        const QString out = run(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), pngFile}, &code);
        return out.split(u'\n', Qt::SkipEmptyParts);
    }

    // The smallest rectangle holding all dark pixels.
    static QRect ink(const QImage& image)
    {
        // Uniting with a 1×1 rect grows the box, and the first dark pixel starts it from empty;
        // grey values of 128 and above count as light.
        QRect box;
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* line = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                if (line[x] < 128)
                    box |= QRect(x, y, 1, 1);
        }
        return box;
    }

    // What a network printer receives for the package: captured on a loopback server.
    QByteArray captureFromPrinter(const Package& p, int16_t typeCode)
    {
        // A loopback server on a free port stands in for the network printer.
        QTcpServer server;
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        auto printer = ZplLabelPrinter::Tcp(QStringLiteral("127.0.0.1"), server.serverPort(),
                                            [](const MachineRecord& m, const ProductionRecord& r, int16_t count,
                                               int16_t type) { return LabelZpl(m, r, count, type, 203); });
        // The first OpenPort starts the connection, the loop waits up to 5 s for it, and the
        // second call must then return 0.
        const int32_t port = 0;
        printer->OpenPort(port, 9600, 1, 8);
        for (int i = 0; i < 500 && !printer->isConnected(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(printer->OpenPort(port, 9600, 1, 8), 0);
        EXPECT_EQ(printer->PrintLabel(p.machine, p.record, 1, typeCode), 0);
        printer->ClosePort();
        // The printer connected earlier, so the connection is already pending;
        // waitForNewConnection(0) only collects it, without waiting.
        EXPECT_TRUE(server.waitForNewConnection(0) || server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        QByteArray got;
        // Reads for up to 5 s until the data ends with "^XZ" and a newline, the end of one label.
        for (int i = 0; peer && i < 500 && !got.endsWith("^XZ\n"); ++i) {
            QTest::qWait(10);
            got += peer->readAll();
        }
        return got;
    }

    QString node;
    QString zbarimg;
    QTemporaryDir dir;
};

struct Case {
    int typeCode;
    const char* code;
};

class LabelRenderCases : public LabelRender, public ::testing::WithParamInterface<Case> {};

TEST_P(LabelRenderCases, ThePrintersZplAndTheSimulatedPictureBothScanAsThePackageCode)
{
    const Case& c = GetParam();
    const Package p(c.code);
    const QByteArray zpl = captureFromPrinter(p, static_cast<int16_t>(c.typeCode));
    // The bytes on the wire must be exactly what LabelZpl gives at 203 dpi.
    ASSERT_EQ(zpl, LabelZpl(p.machine, p.record, 1, c.typeCode, 203));

    // Named by type code and code length, for example label_10_16 for type 2 | 8 with a 16-digit
    // code.
    const QString name = QStringLiteral("label_%1_%2").arg(c.typeCode).arg(qstrlen(c.code));
    const QImage rendered = render(zpl, c.typeCode, name);
    const LabelLayout::Size size = LabelLayout::SizeOf(c.typeCode);
    // At 8 px per mm the picture is the layout size times 8 / 10.
    ASSERT_EQ(rendered.size(), QSize(size.width * 8 / 10, size.height * 8 / 10));
    EXPECT_EQ(decode(dir.filePath(name + QStringLiteral(".png"))), QStringList{QString::fromLatin1(c.code)});

    const QString picture = dir.filePath(name + QStringLiteral("_picture.png"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(LabelPng(p.machine, p.record, c.typeCode));
    f.close();
    EXPECT_EQ(decode(picture), QStringList{QString::fromLatin1(c.code)});

    // Both keep their print off the label's edges (2 mm at least).
    for (const QImage& image : {rendered, QImage(picture)}) {
        const QRect box = ink(image);
        EXPECT_GE(box.left(), 16);
        EXPECT_GE(box.top(), 16);
        EXPECT_LE(box.right(), image.width() - 16);
        EXPECT_LE(box.bottom(), image.height() - 16);
    }
}

// Types 1 and 2, each with and without bit 8, with 16- and 18-digit codes.
INSTANTIATE_TEST_SUITE_P(TypesAndCodes, LabelRenderCases,
                         ::testing::Values(Case{2, "240305400314100256"}, Case{2 | 8, "2403054003141002"},
                                           Case{1, "2403054003141002"}, Case{1 | 8, "240305400314100256"}));

// Texts at the longest lengths set here on types 1 and 10; only the right and bottom edges are
// checked, where overlong text would run off, and the barcode must still decode.
TEST_F(LabelRender, LongDatabaseTextsStayOnTheRenderedLabel)
{
    Package p("240305400314100256");
    toFixed(p.machine.name, QString(31, QLatin1Char('W')));
    toFixed(p.record.articleText, QStringLiteral("Thermoplatte ") + QString(50, QLatin1Char('M')));
    toFixed(p.record.articleNumber, QString(31, QLatin1Char('8')));
    toFixed(p.record.barcode.batch, QString(31, QLatin1Char('B')));
    toFixed(p.record.processOrder, QString(15, QLatin1Char('W')));
    toFixed(p.machine.additionalText1, QString(63, QLatin1Char('M')));
    for (int typeCode : {1, 10}) {
        const QString name = QStringLiteral("long_%1").arg(typeCode);
        const QImage rendered = render(LabelZpl(p.machine, p.record, 1, typeCode), typeCode, name);
        const QRect box = ink(rendered);
        EXPECT_LE(box.right(), rendered.width() - 16) << typeCode;
        EXPECT_LE(box.bottom(), rendered.height() - 16) << typeCode;
        EXPECT_EQ(decode(dir.filePath(name + QStringLiteral(".png"))), QStringList{QStringLiteral("240305400314100256")});
    }
}

} // namespace
