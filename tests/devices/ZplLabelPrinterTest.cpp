// The ZPL label printer against a pseudo-terminal standing in for the serial line and a
// loopback server standing in for a network printer: the exact bytes a printer gets, and
// the faults of a line — no device, a cable pulled, a peer that refuses, vanishes or stops
// reading — each reported to the station without holding it up.
#include "CZebra105.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "ZplLabelPrinter.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The label the station would make: recognisable per package, count and type code, padded
// to `size` bytes.
ZplLabelPrinter::LabelZpl fakeLabel(int size = 0)
{
    // Joins machine name, code text, count and type code with '|'. With a `size` larger than the
    // text, 'x' padding stops five bytes short of `size` before the four-byte "^XZ\n" end is
    // appended. With the default of 0, there is no padding at all.
    return [size](const MachineRecord& machine, const ProductionRecord& record, int16_t count, int16_t typeCode) {
        QByteArray zpl = "^XA^FO10,10^A0N,30,30^FD" + fromFixed(machine.name).toUtf8() + '|'
            + fromFixed(record.barcode.codeText).toLatin1() + '|' + QByteArray::number(count) + '|'
            + QByteArray::number(typeCode) + "^FS";
        if (zpl.size() + 5 < size)
            zpl += QByteArray(size - zpl.size() - 5, 'x');
        return zpl + "^XZ\n";
    };
}

// One package's records. `expected` produces, with the same generator, the exact bytes the printer
// must send for it.
struct Package {
    MachineRecord machine;
    ProductionRecord record;
    // toFixed copies the texts into the records' fixed-size fields.
    explicit Package(const char* code = "240305400314100256")
    {
        toFixed(machine.name, QStringLiteral("Linie 12"));
        toFixed(record.barcode.codeText, QString::fromLatin1(code));
    }
    QByteArray expected(int16_t count, int16_t type, int size = 0) const
    {
        return fakeLabel(size)(machine, record, count, type);
    }
};

// Checks `done` every 10 ms while QTest::qWait runs the event loop, so socket I/O and queued
// signals proceed. Returns false once `ms` have passed without success.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The first argument of each emission, which for PortFailure is the message text.
QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// Short timings keep the stall, connect and reconnect tests within a few seconds.
ZplLabelPrinter::Options quick()
{
    ZplLabelPrinter::Options o;
    o.stallTimeoutMs = 400;
    o.connectTimeoutMs = 500;
    o.reconnectMinMs = 50;
    o.reconnectMaxMs = 200;
    o.pollMs = 20;
    return o;
}

// ---- serial line ---------------------------------------------------------------------------

class SerialPrinter : public ::testing::Test {
public:
    // The slave is what the printer opens. The master is made non-blocking so the read loops end
    // as soon as nothing is waiting.
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        devicePath = QString::fromLocal8Bit(name);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override { closeLine(); }

    // Also used mid-test to pull the cable. Setting both descriptors to -1 keeps TearDown from
    // closing them a second time.
    void closeLine()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }

    // The lookup reads `devicePath` when it is called, so a test may change the path before
    // opening. Each call replaces `failures` with a spy on the new printer.
    std::unique_ptr<ZplLabelPrinter> make(int labelSize = 0, ZplLabelPrinter::Options options = quick())
    {
        auto p = ZplLabelPrinter::Serial([this](int port) { return port == 4 ? devicePath : QString(); },
                                         fakeLabel(labelSize), options);
        failures = std::make_unique<QSignalSpy>(p.get(), &ZebraComponent::PortFailure);
        return p;
    }

    // Plays the printer: reads what arrived until `n` bytes are there.
    QByteArray readLine(qsizetype n)
    {
        // Drains the master on each poll until `n` bytes have arrived or the wait times out.
        QByteArray got;
        waitUntil([&] {
            char buf[4096];
            for (ssize_t r; (r = ::read(master, buf, sizeof buf)) > 0;)
                got.append(buf, r);
            return got.size() >= n;
        });
        return got;
    }

    // Fills the line until the printer has output of its own waiting.
    void fillLine(ZplLabelPrinter& p, const Package& package)
    {
        // Nobody reads the master, so the terminal's buffer eventually fills. The printer then has
        // to hold output itself, which pendingBytes shows. The loop gives up after 500 prints.
        for (int i = 0; i < 500 && p.pendingBytes() == 0; ++i) {
            ASSERT_EQ(p.PrintLabel(package.machine, package.record, 1, 2), 0);
            QTest::qWait(1);
        }
        ASSERT_GT(p.pendingBytes(), 0);
    }

    int master = -1;
    int slave = -1;
    QString devicePath;
    std::unique_ptr<QSignalSpy> failures;
};

TEST_F(SerialPrinter, SendsTheExactLabelsOnTheStationsLineSettingsAndClosesOnceTheyAreOut)
{
    auto p = make();
    const Package a;
    const Package b("2403054003141002");
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);  // port not open yet
    ASSERT_EQ(p->OpenPort(4, 9600, 1, 8), 0);
    EXPECT_TRUE(p->isPortOpen());

    // Reads back the slave's settings as the printer left them: 9600 baud, 8 data bits, no parity,
    // one stop bit, raw output.
    termios line{};
    ASSERT_EQ(::tcgetattr(slave, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(line.c_cflag & PARENB);
    EXPECT_FALSE(line.c_cflag & CSTOPB);
    EXPECT_FALSE(line.c_oflag & OPOST);  // raw: no "\n" turned into "\r\n"

    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 99, 10), 0);
    EXPECT_EQ(p->PrintLabel(b.machine, b.record, 1, 2), 0);
    // The port counts as closed at once, but the queued labels still go out. The connection ends
    // only when they are written.
    p->ClosePort();
    EXPECT_FALSE(p->isPortOpen());
    const QByteArray expected = a.expected(99, 10) + b.expected(1, 2);
    EXPECT_EQ(readLine(expected.size()), expected);
    EXPECT_TRUE(waitUntil([&] { return !p->isConnected(); }));
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);
    EXPECT_EQ(failures->count(), 0);
}

// An unmapped port answers 1 and a path that will not open answers 2. Each is reported once as a
// PortFailure, never during the call, even though OpenPort is tried twice.
TEST_F(SerialPrinter, APortThatDoesNotOpenIsReportedOnceAndPrintsNothing)
{
    struct Case {
        int32_t port;
        std::function<void(SerialPrinter&)> prepare;
        int16_t result;
        QString text;
    };
    const Case cases[] = {
        {3, [](SerialPrinter&) {}, 1, ZplLabelPrinter::kNoDevice.arg(3)},
        {4, [](SerialPrinter& t) { t.devicePath = QStringLiteral("/dev/tessano-no-such-line"); }, 2,
         ZplLabelPrinter::kOpenFailed.arg(QStringLiteral("/dev/tessano-no-such-line"))},
        // The line is gone (the other end closed): its device is gone with it.
        {4, [](SerialPrinter& t) { t.closeLine(); }, 2, QString()},
    };
    for (const Case& c : cases) {
        // Runs before make, so the printer sees the changed path or closed line.
        c.prepare(*this);
        auto p = make();
        const Package a;
        EXPECT_EQ(p->OpenPort(c.port, 9600, 1, 8), c.result);
        EXPECT_EQ(p->OpenPort(c.port, 9600, 1, 8), c.result);  // the station tries again per package
        EXPECT_FALSE(p->isPortOpen());
        EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);
        EXPECT_EQ(failures->count(), 0) << "told during the call";
        QTest::qWait(50);
        ASSERT_EQ(failures->count(), 1) << texts(*failures).join(u'|').toStdString();
        // An empty text stands for kOpenFailed with the pseudo-terminal's path, which closeLine
        // leaves in devicePath.
        EXPECT_EQ(texts(*failures).front(), c.text.isEmpty() ? ZplLabelPrinter::kOpenFailed.arg(devicePath) : c.text);
    }
}

// ClosePort keeps the connection while output waits. A reopen in the meantime answers 0 on the
// same port, and every label still arrives once the printer reads.
TEST_F(SerialPrinter, ClosingWhileTheLineIsBusyLosesNothingAndAReopenKeepsThePort)
{
    const Package a;
    auto p = make(2000);
    ASSERT_EQ(p->OpenPort(4, 9600, 1, 8), 0);
    fillLine(*p, a);
    p->ClosePort();
    EXPECT_TRUE(p->isConnected()) << "closed with output still waiting";
    ASSERT_EQ(p->OpenPort(4, 9600, 1, 8), 0);  // the next package: the same port, still open
    ASSERT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 0);
    p->ClosePort();

    // Everything arrives, label after label, once the printer reads.
    QByteArray got;
    ASSERT_TRUE(waitUntil([&] {
        char buf[4096];
        for (ssize_t r; (r = ::read(master, buf, sizeof buf)) > 0;)
            got.append(buf, r);
        return !p->isConnected();
    }));
    const QByteArray one = a.expected(1, 2, 2000);
    // A whole number of identical labels means no bytes were cut off, lost or mixed between
    // labels.
    ASSERT_EQ(got.size() % one.size(), 0);
    EXPECT_EQ(got, one.repeated(got.size() / one.size()));
    EXPECT_EQ(failures->count(), 0);
}

// Which message comes depends on whether the printer first sees the device vanish or a write fail.
// Either way, the port closes and cannot be opened again.
TEST_F(SerialPrinter, APulledCableIsReportedAndTheStationGoesOn)
{
    const Package a;
    auto p = make(2000);
    ASSERT_EQ(p->OpenPort(4, 9600, 1, 8), 0);
    fillLine(*p, a);
    closeLine();  // the printer's end is gone while output waits
    ASSERT_TRUE(waitUntil([&] { return failures->count() > 0; })) << "no report";
    EXPECT_TRUE(texts(*failures).front() == ZplLabelPrinter::kDeviceLost.arg(devicePath)
                || texts(*failures).front() == ZplLabelPrinter::kWriteFailed.arg(devicePath))
        << texts(*failures).front().toStdString();
    EXPECT_FALSE(p->isPortOpen());
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);
    EXPECT_NE(p->OpenPort(4, 9600, 1, 8), 0);
}

// With about 2000 bytes per label, a bound of 8000 lets roughly four more labels queue after the
// line is full. The next one is given up with result 2 and a report naming its code. When nothing
// moves for the stall time, the waiting output is dropped and the port closed.
TEST_F(SerialPrinter, APrinterThatTakesNoDataCostsLabelsNotTheStation)
{
    const Package a;
    ZplLabelPrinter::Options options = quick();
    options.maxPendingBytes = 8000;
    auto p = make(2000, options);
    ASSERT_EQ(p->OpenPort(4, 9600, 1, 8), 0);
    fillLine(*p, a);
    // More than the bound: the label is given up, not queued.
    int16_t result = 0;
    // Ten tries are enough to exceed the bound.
    for (int i = 0; i < 10 && result == 0; ++i)
        result = p->PrintLabel(a.machine, a.record, 1, 2);
    EXPECT_EQ(result, 2);
    EXPECT_LE(p->pendingBytes(), options.maxPendingBytes);
    ASSERT_TRUE(waitUntil([&] { return failures->count() >= 1; }));
    EXPECT_EQ(texts(*failures).front(), ZplLabelPrinter::kLabelDropped.arg(QStringLiteral("240305400314100256")));

    // Nothing moves for the stall time: what waits is dropped, the port closed.
    ASSERT_TRUE(waitUntil([&] { return !p->isConnected(); }));
    EXPECT_EQ(texts(*failures).back(), ZplLabelPrinter::kStalled.arg(devicePath).arg(1));
    EXPECT_FALSE(p->isPortOpen());
}

// ---- network printer -----------------------------------------------------------------------

class NetworkPrinter : public ::testing::Test {
protected:
    // A network printer at the given loopback port, with a fresh failure spy.
    std::unique_ptr<ZplLabelPrinter> make(quint16 port, int labelSize = 0, ZplLabelPrinter::Options options = quick())
    {
        auto p = ZplLabelPrinter::Tcp(QStringLiteral("127.0.0.1"), port, fakeLabel(labelSize), options);
        failures = std::make_unique<QSignalSpy>(p.get(), &ZebraComponent::PortFailure);
        return p;
    }

    // Connects and answers 0 once the printer took the connection.
    static QTcpSocket* connectTo(ZplLabelPrinter& p, QTcpServer& server)
    {
        // The first OpenPort only starts the connection in the background and answers 2. Once the
        // printer is connected and the server holds the accepted socket, OpenPort answers 0.
        EXPECT_EQ(p.OpenPort(0, 9600, 1, 8), 2);  // answered at once, before any connection
        if (!waitUntil([&] { return server.hasPendingConnections() && p.isConnected(); }))
            return nullptr;
        EXPECT_EQ(p.OpenPort(0, 9600, 1, 8), 0);
        return server.nextPendingConnection();
    }

    // Listening on port 0 picks a free port. The probe closes it on return, so connections there
    // are refused.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    // Collects from the peer until `n` bytes have arrived or the wait times out.
    static QByteArray readAll(QTcpSocket& peer, qsizetype n)
    {
        QByteArray got;
        waitUntil([&] {
            got += peer.readAll();
            return got.size() >= n;
        });
        return got;
    }

    std::unique_ptr<QSignalSpy> failures;
};

// For a network printer, ClosePort only closes the port for the station: PrintLabel answers 1, but
// the connection stays, and OpenPort answers 0 again at once. Both labels arrive over the one
// connection.
TEST_F(NetworkPrinter, SendsTheExactLabelsAndKeepsTheConnectionAfterClosePort)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto p = make(server.serverPort());
    QTcpSocket* peer = connectTo(*p, server);
    ASSERT_NE(peer, nullptr);
    const Package a;
    const Package b("2403054003141002");
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 3, 1), 0);
    p->ClosePort();
    EXPECT_EQ(p->PrintLabel(b.machine, b.record, 1, 9), 1);  // the port is closed for the station
    EXPECT_TRUE(p->isConnected());
    ASSERT_EQ(p->OpenPort(0, 9600, 1, 8), 0);                 // and opens at once
    EXPECT_EQ(p->PrintLabel(b.machine, b.record, 1, 9), 0);
    p->ClosePort();
    const QByteArray expected = a.expected(3, 1) + b.expected(1, 9);
    EXPECT_EQ(readAll(*peer, expected.size()), expected);
    EXPECT_FALSE(server.hasPendingConnections());             // one connection for both
    EXPECT_EQ(failures->count(), 0);
}

// With nothing listening, the first OpenPort answers 2, and kUnreachable is reported once through
// the proxy despite the retries that follow. When a server starts on that port, the retries
// connect by themselves.
TEST_F(NetworkPrinter, ARefusingPrinterIsReportedOnceThroughTheProxyAndTakenWhenItComes)
{
    const quint16 port = freePort();
    CZebra105 proxy;
    proxy.bind(ZplLabelPrinter::Tcp(QStringLiteral("127.0.0.1"), port, fakeLabel(), quick()));
    QSignalSpy relayed(&proxy, &ZebraComponent::PortFailure);
    EXPECT_EQ(proxy.OpenPort(0, 9600, 1, 8), 2);
    ASSERT_TRUE(relayed.wait(3000));
    EXPECT_EQ(relayed.at(0).at(0).toString(), ZplLabelPrinter::kUnreachable.arg(QStringLiteral("127.0.0.1:%1").arg(port)));
    QTest::qWait(400);  // several retries meanwhile
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_NE(proxy.OpenPort(0, 9600, 1, 8), 0);

    // The printer is switched on: the retries find it without the station doing anything.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    auto* printer = qobject_cast<ZplLabelPrinter*>(proxy.component());
    ASSERT_TRUE(waitUntil([&] { return printer->isConnected(); }));
    EXPECT_EQ(proxy.OpenPort(0, 9600, 1, 8), 0);
}

// The peer reads 100 bytes of a large label and then aborts. This gives one kConnectionLost for
// host:port and closes the port, after which the printer reconnects in the background with no
// further report.
TEST_F(NetworkPrinter, APrinterThatVanishesMidLabelIsReportedAndReconnected)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto p = make(server.serverPort(), 20000);
    QTcpSocket* peer = connectTo(*p, server);
    ASSERT_NE(peer, nullptr);
    const Package a;
    ASSERT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 0);
    ASSERT_TRUE(waitUntil([&] { return peer->bytesAvailable() > 100; }));
    peer->read(100);
    peer->abort();  // switched off with the label half read
    ASSERT_TRUE(waitUntil([&] { return failures->count() > 0; }));
    EXPECT_EQ(texts(*failures).front(), ZplLabelPrinter::kConnectionLost.arg(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())));
    EXPECT_FALSE(p->isPortOpen());
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);
    // Back in the background, without a word more.
    ASSERT_TRUE(waitUntil([&] { return p->isConnected(); }));
    EXPECT_EQ(failures->count(), 1);
}

// The idle time exceeds the 100 ms stall time, but with nothing pending, that is no stall. A
// connection the printer closes is simply made again, without a report.
TEST_F(NetworkPrinter, AnIdleConnectionClosedByThePrinterIsSimplyMadeAgain)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ZplLabelPrinter::Options options = quick();
    options.stallTimeoutMs = 100;  // long since the last label
    auto p = make(server.serverPort(), 0, options);
    QTcpSocket* peer = connectTo(*p, server);
    ASSERT_NE(peer, nullptr);
    QTest::qWait(150);
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections() && p->isConnected(); }));
    EXPECT_EQ(failures->count(), 0);
}

TEST_F(NetworkPrinter, APrinterThatStopsReadingCostsLabelsNotTheStation)
{
    // A receiver with a small window that never reads.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int small = 4096;
    ::setsockopt(static_cast<int>(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ZplLabelPrinter::Options options = quick();
    options.maxPendingBytes = 16000;
    auto p = make(server.serverPort(), 2000, options);
    QTcpSocket* peer = connectTo(*p, server);
    ASSERT_NE(peer, nullptr);
    peer->setReadBufferSize(1);
    const Package a;
    int16_t result = 0;
    int printed = 0;
    // Prints until a label is refused, or 2000 tries have passed.
    for (; printed < 2000 && result == 0; ++printed) {
        result = p->PrintLabel(a.machine, a.record, 1, 2);
        QTest::qWait(1);
    }
    EXPECT_EQ(result, 2) << "never bounded";
    EXPECT_LE(p->pendingBytes(), options.maxPendingBytes);
    ASSERT_TRUE(waitUntil([&] { return failures->count() >= 1; }));
    EXPECT_EQ(texts(*failures).front(), ZplLabelPrinter::kLabelDropped.arg(QStringLiteral("240305400314100256")));
    // Then the connection that does not move is dropped and made anew.
    ASSERT_TRUE(waitUntil([&] {
        // kStalled names host:port, and a new connection attempt then appears at the server.
        return texts(*failures).contains(ZplLabelPrinter::kStalled.arg(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())).arg(1));
    }));
    EXPECT_FALSE(p->isPortOpen());
    EXPECT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
}

// With a bound too large to reach, no label is dropped. The stall must still be found while new
// labels keep arriving, so fresh output must not count as movement. The loop ends at the report,
// or after 60 × 150 ms = 9 s.
TEST_F(NetworkPrinter, APrinterThatStoppedIsFoundOutWhileLabelsKeepComing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int small = 4096;
    ::setsockopt(static_cast<int>(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ZplLabelPrinter::Options options = quick();
    options.maxPendingBytes = 4 * 1024 * 1024;  // room enough: no label is given up
    auto p = make(server.serverPort(), 2000, options);
    QTcpSocket* peer = connectTo(*p, server);
    ASSERT_NE(peer, nullptr);
    peer->setReadBufferSize(1);
    const Package a;
    const QString stalled =
        ZplLabelPrinter::kStalled.arg(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())).arg(1);
    // A label every 150 ms, faster than the 400 ms in which output must move.
    for (int i = 0; i < 60 && !texts(*failures).contains(stalled); ++i) {
        // A stall closes the port, so labels are sent only while it is open.
        if (p->isPortOpen())
            p->PrintLabel(a.machine, a.record, 1, 2);
        QTest::qWait(150);
    }
    EXPECT_TRUE(texts(*failures).contains(stalled)) << texts(*failures).join(u'|').toStdString();
    EXPECT_FALSE(texts(*failures).contains(ZplLabelPrinter::kLabelDropped.arg(QStringLiteral("240305400314100256"))));
}

TEST_F(NetworkPrinter, OpenPortNeverWaitsForAConnectionThatHangs)
{
    // A listener whose queue is full: further connection attempts hang unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0, filled by the three connections below, leaves further attempts unanswered.
    ASSERT_EQ(::listen(listener, 0), 0);
    // bind used port 0, so the kernel's chosen port is read back here.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
    }
    QTest::qWait(100);

    ZplLabelPrinter::Options options = quick();
    options.connectTimeoutMs = 700;
    auto p = make(ntohs(address.sin_port), 0, options);
    // Every call answers at once while the attempt hangs. The failure comes only after
    // connectTimeoutMs (700 ms) and a background report, not after 200 ms and not inside a call.
    EXPECT_EQ(p->OpenPort(0, 9600, 1, 8), 2);
    const Package a;
    EXPECT_EQ(p->PrintLabel(a.machine, a.record, 1, 2), 1);
    p->ClosePort();
    EXPECT_EQ(p->PalletChange(), 0);
    // The attempt is still under way while the station goes on; it ends in the background,
    // after its time, not in the call.
    QTest::qWait(200);
    EXPECT_EQ(failures->count(), 0);
    EXPECT_FALSE(p->isConnected());
    ASSERT_TRUE(failures->wait(3000));
    EXPECT_EQ(texts(*failures).front(), ZplLabelPrinter::kUnreachable.arg(QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port))));
    // The filler connections are closed before the listener.
    fillers.clear();
    ::close(listener);
}

TEST(ZplLabelPrinterTest, NoAddressNoConnection)
{
    // An empty host, port 0 and a host of only a blank each count as no address. OpenPort answers
    // 1 both times, and kNoHost is reported exactly once.
    for (const auto& [host, port] : {std::pair{QString(), 9100}, std::pair{QStringLiteral("127.0.0.1"), 0},
                                     std::pair{QStringLiteral(" "), 9100}}) {
        auto p = ZplLabelPrinter::Tcp(host, port, fakeLabel());
        QSignalSpy failures(p.get(), &ZebraComponent::PortFailure);
        EXPECT_EQ(p->OpenPort(0, 9600, 1, 8), 1);
        EXPECT_EQ(p->OpenPort(0, 9600, 1, 8), 1);
        QTest::qWait(20);
        EXPECT_EQ(texts(failures), QStringList{ZplLabelPrinter::kNoHost});
    }
}

} // namespace
