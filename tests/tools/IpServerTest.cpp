// The reference central server in-process on a loopback port, with stations played by plain
// sockets; and the program itself for its options and its stop on SIGTERM.
#include "IpServer.h"
#include "IpServerConfig.h"

#include "ClockPort.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <signal.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

class FixedClock final : public ClockPort {
public:
    // Every log line then starts with the same time, 2024-03-05T14:03:09.120, so the tests can
    // compare whole lines.
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(14, 3, 9, 120)); }
};

// --- Configuration ----------------------------------------------------------------------------

struct LookupCase {
    const char* name;
    const char* station;
    const char* address;
    // nullopt means the station gets no database at all.
    std::optional<QString> database;
};

TEST(IpServerConfig, LooksUpByStationThenAddressThenDefault)
{
    IpServerConfig config;
    QStringList warnings;
    ASSERT_EQ(config.parse("; comment\n"
                           "[Server]\nDefault=BARCODE\n"
                           "[Stations]\nLinie 12=LINE_12\nKaputt=../etc\n"
                           "[Addresses]\n192.168.10.31=BY_ADDRESS\n::ffff:10.0.0.1=X\nnot an address=Y\n"
                           "10.0.0.9=BAR CODE\n",
                           &warnings),
              QString());
    EXPECT_EQ(warnings.size(), 3) << warnings.join(QLatin1Char('\n')).toStdString();
    // Lookup order is station name, then address, then the [Server] default.
    const LookupCase cases[] = {
        {"station", "Linie 12", "192.168.10.31", QStringLiteral("LINE_12")},
        {"address", "Linie 13", "192.168.10.31", QStringLiteral("BY_ADDRESS")},
        {"default", "", "10.1.1.1", QStringLiteral("BARCODE")},
        {"bad name left out", "Kaputt", "10.1.1.1", QStringLiteral("BARCODE")},
        {"bad name left out by address", "", "10.0.0.9", QStringLiteral("BARCODE")},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(config.databaseFor(QString::fromUtf8(c.station), QString::fromUtf8(c.address)), c.database) << c.name;

    IpServerConfig empty;
    // An empty Default gives no database at all, and an empty config holds no entries.
    ASSERT_EQ(empty.parse("[Server]\nDefault=\n"), QString());
    EXPECT_EQ(empty.databaseFor(QStringLiteral("x"), QStringLiteral("10.1.1.1")), std::nullopt);
    EXPECT_EQ(empty.entryCount(), 0);
    // load reports a missing file by returning a non-empty error text.
    EXPECT_FALSE(empty.load(QStringLiteral("/nonexistent/tessano-ipserver.ini")).isEmpty());
}

// --- The server on loopback ---------------------------------------------------------------------

class Station {
public:
    // wait = false: connecting goes on in the event loop, as it does for many stations.
    explicit Station(quint16 port, bool wait = true)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // With wait false, connecting carries on in the event loop and connected stays false.
        connected = wait && socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // flush writes the bytes now instead of waiting for the event loop.
        socket.flush();
    }
    // Waits for `n` lines from the server.
    QList<QByteArray> lines(int n)
    {
        (void)QTest::qWaitFor([&] {
            received += socket.readAll();
            return received.count('\n') >= n;
        }, 5000);
        QList<QByteArray> out = received.split('\n');
        out.removeLast();
        return out;
    }

    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
};

class IpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(config.parse("[Server]\nDefault=BARCODE\n[Stations]\nLinie 12=LINE_12\n"), QString());
        server = std::make_unique<IpServer>(config, clock, [this](const QString& line) { log << line; });
        // Port 0 lets the system choose a free port; server->port() tells the stations which one
        // it is.
        ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), QString());
    }
    bool logged(const QString& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.contains(text); });
    }

    FixedClock clock;
    IpServerConfig config;
    std::unique_ptr<IpServer> server;
    QStringList log;
};

TEST_F(IpServerTest, AnswersRequestsAndLogsEveryLineWithTimeAndStation)
{
    Station s(server->port());
    ASSERT_TRUE(s.connected);
    // Split and joined however TCP pleases.
    s.send("05:DB-");
    QTest::qWait(20);
    // The first request is answered with the default because no station name is known yet. After
    // "04:Linie 12" the same request gets LINE_12.
    s.send("name?\r\n09:Tessano\n02:anna\n04:Linie 12\n03:17\n06:BARCODE\n05:DB-name?\n");
    EXPECT_EQ(s.lines(2), (QList<QByteArray>{"06:BARCODE", "06:LINE_12"}));  // by name once announced
    // Eight log lines: one for the connection and one for each of the seven lines sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("06:BARCODE")) && log.size() >= 8; }, 5000));
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(s.socket.localPort());
    // Each log line holds time, peer, then "-" or the station's name in quotes, then the line; a
    // request also shows its answer after "->".
    EXPECT_EQ(log.at(0), QStringLiteral("2024-03-05T14:03:09.120 %1 - verbunden").arg(peer));
    EXPECT_EQ(log.at(1), QStringLiteral("2024-03-05T14:03:09.120 %1 - 05:DB-name? -> 06:BARCODE").arg(peer));
    EXPECT_EQ(log.at(2), QStringLiteral("2024-03-05T14:03:09.120 %1 - 09:Tessano").arg(peer));
    // From the line that names the station onward, including that line itself, the log shows the
    // name instead of "-".
    EXPECT_EQ(log.at(4), QStringLiteral("2024-03-05T14:03:09.120 %1 \"Linie 12\" 04:Linie 12").arg(peer));
    EXPECT_TRUE(log.at(5).endsWith(QStringLiteral("\"Linie 12\" 03:17")));
}

TEST_F(IpServerTest, AStationAnnouncedBeforeIsKnownByItsAddressOnTheNextConnection)
{
    {
        Station first(server->port());
        first.send("04:Linie 12\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("04:Linie 12")); }, 5000));
    }
    Station again(server->port());
    again.send("05:DB-name?\n");
    // A new, unannounced connection from the same address gets LINE_12, so the server remembers
    // which name was announced from which address.
    EXPECT_EQ(again.lines(1), QList<QByteArray>{"06:LINE_12"});

    // Once two stations announced themselves from the same address, the name says nothing.
    Station other(server->port());
    other.send("04:Linie 13\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("04:Linie 13")); }, 5000));
    Station third(server->port());
    third.send("05:DB-name?\n");
    EXPECT_EQ(third.lines(1), QList<QByteArray>{"06:BARCODE"});
}

TEST_F(IpServerTest, BrokenInputIsLoggedOnOneLineAndAnsweredWithNothing)
{
    Station s(server->port());
    // The size is given explicitly: 12 bytes for the first line and 7 for the control-character
    // line.
    s.send(QByteArray("x5:DB-name?\n\x01\x1b[2J\\\n", 19));
    // A 5000-byte line is cut short; the log keeps 1024 of its bytes, and the request after it
    // must still be read whole.
    s.send(QByteArray(5000, 'A') + "\n05:DB-name?\n");  // an overlong line is cut, the next one is whole
    EXPECT_EQ(s.lines(1), QList<QByteArray>{"06:BARCODE"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 5; }, 5000));
    EXPECT_TRUE(log.at(1).endsWith(QStringLiteral("- x5:DB-name? (kein Code)")));
    // Control bytes are logged as \xNN and the backslash is doubled, so one log line never holds a
    // raw escape or newline.
    EXPECT_TRUE(log.at(2).endsWith(QStringLiteral("- \\x01\\x1b[2J\\\\ (kein Code)")));
    EXPECT_EQ(log.at(3).count(QLatin1Char('A')), 1024);
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\x1b')));
}

TEST_F(IpServerTest, NoDatabaseForAStationMeansNoAnswer)
{
    IpServerConfig none;
    // The empty config replaces the running one and applies to the request that follows.
    server->setConfig(none);
    Station s(server->port());
    s.send("05:DB-name?\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("keine Datenbank")); }, 5000));
    // The extra 50 ms gives a late answer time to arrive before the test checks that nothing came.
    QTest::qWait(50);
    EXPECT_TRUE((s.received + s.socket.readAll()).isEmpty());
}

TEST_F(IpServerTest, ManyStationsAtOnce)
{
    constexpr int kStations = 200;
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < kStations; ++i)
        stations.push_back(std::make_unique<Station>(server->port(), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stationCount() == kStations; }, 10000));
    for (int i = 0; i < kStations; ++i)
        stations[i]->send(i % 2 ? QByteArray("04:Linie 12\n05:DB-name?\n") : QByteArray("04:Linie 7\n05:DB-name?\n"));
    for (int i = 0; i < kStations; ++i)
        EXPECT_EQ(stations[i]->lines(1), QList<QByteArray>{i % 2 ? "06:LINE_12" : "06:BARCODE"}) << i;
    EXPECT_EQ(server->stationCount(), kStations);

    // stop must drop every connection and bring stationCount back to 0.
    server->stop();  // closes every station's connection
    for (auto& s : stations)
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stationCount() == 0; }, 5000));
}

// --- The program ---------------------------------------------------------------------------------

TEST(IpServerProgram, OptionsAndCleanStopOnSigterm)
{
    const QString program = QStringLiteral(TESSANO_IPSERVER);
    QProcess version;
    version.start(program, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("tessano-ipserver "));

    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QByteArray helpText = help.readAllStandardOutput();
    for (const char* option : {"--config", "--port", "--listen"})
        EXPECT_TRUE(helpText.contains(option)) << option;

    QProcess missing;
    missing.start(program, {QStringLiteral("--config"), QStringLiteral("/nonexistent/x.ini")});
    ASSERT_TRUE(missing.waitForFinished(10000));
    // A config file that does not exist ends the program with exit code 2.
    EXPECT_EQ(missing.exitCode(), 2);

    QTemporaryFile ini;
    ASSERT_TRUE(ini.open());
    ini.write("[Server]\nDefault=BARCODE\n");
    ini.flush();
    QProcess server;
    server.start(program, {QStringLiteral("--config"), ini.fileName(), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--listen"), QStringLiteral("127.0.0.1")});
    QByteArray err;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        err += server.readAllStandardError();
        return err.contains("lauscht auf");
    }, 10000)) << err.constData();
    const QByteArray start = err.mid(err.indexOf("127.0.0.1:") + 10);
    const quint16 port = static_cast<quint16>(start.left(start.indexOf(' ')).toUInt());
    {
        Station s(port);
        ASSERT_TRUE(s.connected);
        s.send("05:DB-name?\n");
        EXPECT_EQ(s.lines(1), QList<QByteArray>{"06:BARCODE"});
        ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
        ASSERT_TRUE(server.waitForFinished(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    }
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_TRUE(server.readAllStandardError().contains("beendet"));
}

} // namespace
