// A whole station with its IP server window on the TCP link, against the reference central
// server on loopback and a SQLite production database: the server names the database, the
// station connects to it and announces itself.
#include "CServerConnect.h"
#include "DatabaseConnection.h"
#include "DemoData.h"
#include "IpServer.h"
#include "QtTimerPort.h"
#include "SqliteDatabase.h"
#include "StationFixture.h"
#include "TcpIPTalk.h"

#include <QTest>

#include <algorithm>

namespace {

class ServerStation : public StationTest {
protected:
    ServerStation()
    {
        settings.UseIPTalk = 1;
        settings.RemoteIP = "127.0.0.1";
        settings.TessanoID = 2;
        settings.DefaultDB = "BARCODE";  // not what the server names

        const QString dataDir = dir.filePath(QStringLiteral("db"));
        SqliteDatabase db(dataDir, &clock);
        db.SetDatabaseName(QStringLiteral("LINE_DB"));
        EXPECT_EQ(db.OpenDirect(true), IDatabase::StatusConnected);
        EXPECT_TRUE(db.InitSchema());
        EXPECT_TRUE(DemoData::Fill(db, clock));

        IpServerConfig config;
        config.setDefault(QStringLiteral("LINE_DB"));
        server = std::make_unique<IpServer>(config, clock, [this](const QString& line) { serverLog << line; });
        EXPECT_EQ(server->listen(QHostAddress::LocalHost, 0), QString());

        adjustContext = [this, dataDir](StationContext& ctx) {
            ctx.createDatabase = [this, dataDir]() -> std::unique_ptr<IDatabase> {
                auto db = std::make_unique<SqliteDatabase>(dataDir, &clock);
                sqlite = db.get();
                return db;
            };
            ctx.createServerWindow = [this](ServerSelectFn onSelect) -> std::unique_ptr<ServerWindow> {
                auto w = std::make_unique<CServerConnect>(CServerConnect::Ports{
                    settings, ui, windowTimers, std::move(onSelect), QStringLiteral("anna"), server->port()});
                w->ipTalk().bind(std::make_unique<TcpIPTalk>(2000));
                w->Initialize();
                window = w.get();
                return w;
            };
        };
    }

    // The station goes first: its window uses the timers and the server below.
    ~ServerStation() override { view.reset(); }

    bool serverLogged(const QString& text) const
    {
        return std::any_of(serverLog.begin(), serverLog.end(), [&](const QString& l) { return l.endsWith(text); });
    }

    QtTimerPort windowTimers;
    std::unique_ptr<IpServer> server;
    QStringList serverLog;
    SqliteDatabase* sqlite = nullptr;
    CServerConnect* window = nullptr;
};

TEST_F(ServerStation, ConnectsToTheNamedDatabaseAndAnnouncesItself)
{
    start();
    ASSERT_NE(window, nullptr);
    // Connected, and the connection's outcome taken up by the form.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sqlite && !view->state().connectionCode.isEmpty(); }, 5000));
    EXPECT_TRUE(sqlite->IsConnected());
    EXPECT_EQ(sqlite->DatabaseName(), QStringLiteral("LINE_DB"));
    EXPECT_EQ(view->state().dbName, QStringLiteral("LINE_DB"));
    EXPECT_EQ(window->serverDbName(), QStringLiteral("LINE_DB"));
    EXPECT_EQ(serverWindow.created, 0);  // the real window, not the fixture's fake

    const QString code = view->state().connectionCode;
    const QStringList expected{QStringLiteral("05:DB-name? -> 06:LINE_DB"), QStringLiteral("09:Tessano"),
                               QStringLiteral("02:anna"), QStringLiteral("04:Tessano 2"),
                               QStringLiteral("03:") + code, QStringLiteral("06:LINE_DB")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverLogged(expected.back()) && serverLogged(QStringLiteral("02:anna")); }, 5000))
        << serverLog.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : expected)
        EXPECT_TRUE(serverLogged(line)) << line.toStdString();
    // The request, and the station's reply, in the window's log.
    EXPECT_EQ(window->logModel().entries(),
              (QStringList{QStringLiteral("05:DB-name?\n"), QStringLiteral("06:LINE_DB")}));
    EXPECT_FALSE(window->isVisible());  // hidden once the database was chosen

    // The server goes away: logged, and what the station hands over is dropped.
    server->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isConnectedToServer(); }, 5000));
    EXPECT_TRUE(window->logModel().entries().contains(QStringLiteral("Connection closed by Server!")));
}

TEST_F(ServerStation, ClosingTheStationEndsItsConnection)
{
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stationCount() == 1 && window && window->dbNameReceived(); }, 5000));
    view.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stationCount() == 0; }, 5000));
    EXPECT_TRUE(serverLog.last().endsWith(QStringLiteral("getrennt")));
}

} // namespace
