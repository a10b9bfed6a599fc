// Connecting to a server must never block the station: OpenSession returns at once, and a
// server that accepts the connection but never answers ends in a timeout status.
#include "FakeTimerPort.h"
#include "IDatabase.h"
#include "PostgresDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Restores a libpq variable when the test ends.
class EnvOverride {
public:
    // Records whether the variable was set, and its old value, before replacing it. name is kept
    // only as a pointer, so the key must outlive the object, as string literals do.
    EnvOverride(const char* key, const QByteArray& value) : name(key), had(qEnvironmentVariableIsSet(key)), old(qgetenv(key))
    {
        qputenv(key, value);
    }
    // Puts the old value back, or removes the variable if it was not set before.
    ~EnvOverride()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had;
    QByteArray old;
};

TEST(PostgresConnect, SilentServerEndsInTimeoutWithoutBlocking)
{
    // A listening socket nobody accepts from: the handshake completes, no answer ever comes.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
    // back.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Once the socket listens, the kernel completes the TCP handshake itself, so the client
    // connects even though accept is never called.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // libpq takes host and port from these variables, which points the connection at the silent
    // socket.
    const EnvOverride host("PGHOST", "127.0.0.1");
    const EnvOverride port("PGPORT", QByteArray::number(ntohs(addr.sin_port)));

    FakeTimerPort timers;
    PostgresDatabase db(&timers, nullptr, 3000);
    std::vector<long> statuses;
    db.SetStatusHandler([&](long s) { statuses.push_back(s); });
    db.SetDatabaseName(QStringLiteral("BARCODE"));
    QElapsedTimer clock;
    clock.start();
    // OpenSession must return within a second, well before the timeout.
    db.OpenSession(1);
    EXPECT_LT(clock.elapsed(), 1000);
    // Pumping events for about 200 ms brings no status, because the timeout runs on the fake
    // timers and not in real time.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(db.IsConnecting());
    EXPECT_FALSE(db.IsConnected());

    // Advancing the fake clock by the 3000 given to the constructor yields exactly one status, the
    // timeout, and ends the attempt.
    timers.advance(3000);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], IDatabase::StatusTimeout);
    EXPECT_FALSE(db.IsConnecting());
    ProductionRecord r;
    r.jobNumber = 1;
    EXPECT_EQ(db.ReadJob(r), 0);
    close(listener);
}

TEST(PostgresConnect, RefusedConnectionReportsFailure)
{
    // Bind and close: nobody listens on that port now.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 reserves a free port, and closing the socket leaves it free, so connecting
    // there is refused.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(s);
    const EnvOverride host("PGHOST", "127.0.0.1");
    const EnvOverride port("PGPORT", QByteArray::number(ntohs(addr.sin_port)));

    PostgresDatabase db;
    std::vector<long> statuses;
    db.SetStatusHandler([&](long st) { statuses.push_back(st); });
    db.SetDatabaseName(QStringLiteral("BARCODE"));
    db.OpenSession(1);
    // Waits for the single status through up to about two seconds of event processing.
    for (int i = 0; i < 200 && statuses.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], IDatabase::StatusFailed);
    EXPECT_FALSE(db.LastError().isEmpty());
}

} // namespace
