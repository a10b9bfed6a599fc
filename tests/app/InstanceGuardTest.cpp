/*
 * Checks a single-instance guard that works on a temporary runtime folder. The first guard to
 * acquire holds the lock. A later guard is refused and instead asks the holder to raise itself,
 * which the holder reports by emitting raiseRequested. Further tests cover the lock being released
 * when its holder is destroyed, a leftover lock file and socket naming a process id that cannot
 * exist, and stray bytes on the guard's socket, which must raise nothing.
 */
#include "InstanceGuard.h"

#include <QHostInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InstanceGuardTest : public ::testing::Test {
protected:
    // Each test gets its own empty folder, so guards of different tests never see each other's
    // lock file or socket.
    QTemporaryDir runtime;
};

TEST_F(InstanceGuardTest, SecondGuardIsRefusedAndRaisesTheFirst)
{
    InstanceGuard first(runtime.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

    InstanceGuard second(runtime.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.askRunningInstanceToRaise());
    // wait returns false if the signal came before waiting began, so an emission already recorded
    // by the spy also counts.
    EXPECT_TRUE(raised.wait(2000) || raised.count() == 1);
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(InstanceGuardTest, LockIsFreeOnceTheFirstHasEnded)
{
    {
        InstanceGuard first(runtime.path());
        ASSERT_TRUE(first.acquire());
    }
    InstanceGuard next(runtime.path());
    EXPECT_TRUE(next.acquire());
}

// A station that crashed leaves its lock file and socket behind; the next start runs.
TEST_F(InstanceGuardTest, LockOfADeadProcessDoesNotBlock)
{
    InstanceGuard probe(runtime.path());
    QFile stale(probe.lockFilePath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Process ids above the kernel's maximum never exist.
    stale.write("99999999\ntessano\n" + QHostInfo::localHostName().toUtf8() + "\n");
    stale.close();
    QFile socketLeftover(probe.socketPath());
    ASSERT_TRUE(socketLeftover.open(QIODevice::WriteOnly));
    socketLeftover.close();

    InstanceGuard next(runtime.path());
    ASSERT_TRUE(next.acquire());
    QSignalSpy raised(&next, &InstanceGuard::raiseRequested);
    InstanceGuard later(runtime.path());
    EXPECT_FALSE(later.acquire());
    EXPECT_TRUE(later.askRunningInstanceToRaise());
    EXPECT_TRUE(raised.wait(2000) || raised.count() == 1);
}

TEST_F(InstanceGuardTest, OtherTextOnTheSocketRaisesNothing)
{
    InstanceGuard first(runtime.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

    // Three kinds of junk: an unknown line, a 100000-byte run with no line end, and a short
    // fragment with no line end.
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray(100000, 'x'), QByteArray("rai")}) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(junk);
        socket.waitForBytesWritten(2000);
        // The pause gives the guard's server time to read the bytes before this client
        // disconnects.
        QTest::qWait(50);
        socket.disconnectFromServer();
    }
    QTest::qWait(100);
    EXPECT_EQ(raised.count(), 0);
}

} // namespace
