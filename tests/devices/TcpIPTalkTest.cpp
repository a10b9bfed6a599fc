// The IP link over TCP against a server on the loopback interface.
#include "TcpIPTalk.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TcpLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }

    // Connects the link and accepts the server's side of it.
    void connectLink()
    {
        ASSERT_EQ(link.Connect(QStringLiteral("127.0.0.1"), server.serverPort()), 0);
        ASSERT_TRUE(server.waitForNewConnection(5000));
        peer.reset(server.nextPendingConnection());
        ASSERT_TRUE(peer);
    }

    QByteArray readAtPeer(qsizetype n)
    {
        QByteArray got;
        (void)QTest::qWaitFor([&] {
            got += peer->readAll();
            return got.size() >= n;
        }, 5000);
        return got;
    }

    QTcpServer server;
    TcpIPTalk link{2000};
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(TcpLink, LinesSentWhileConnectingGoOutOnceConnected)
{
    ASSERT_EQ(link.Connect(QStringLiteral("127.0.0.1"), server.serverPort()), 0);
    // Connect has returned without waiting: the request is held until the link stands.
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 0);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    peer.reset(server.nextPendingConnection());
    EXPECT_EQ(readAtPeer(12), QByteArray("05:DB-name?\n"));
}

TEST_F(TcpLink, SendsLinesAndReceivesOneNotificationPerLine)
{
    connectLink();
    QSignalSpy received(&link, &IPTalkComponent::DataReceived);
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);

    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 0);
    EXPECT_EQ(link.Send("04:Linie 12\nXYZ", 12), 0);  // only the given length goes out
    EXPECT_EQ(readAtPeer(24), QByteArray("05:DB-name?\n04:Linie 12\n"));

    peer->write("06:BAR");
    peer->flush();
    peer->write("CODE\r\n07:x\n08:");
    peer->flush();
    while (received.count() < 2)
        ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("06:BARCODE"));
    EXPECT_EQ(received.at(0).at(1).value<int16_t>(), 10);
    EXPECT_EQ(received.at(1).at(0).toByteArray(), QByteArray("07:x"));

    peer->disconnectFromHost();
    ASSERT_TRUE(closed.count() == 1 || closed.wait(5000));
    EXPECT_EQ(closed.at(0).at(0).value<int16_t>(), IPTalkComponent::kClosedByServer);
    EXPECT_EQ(received.count(), 2);  // the unfinished "08:" is not a line
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 1);
}

// A reply longer than the station's 127-byte buffer, split by TCP at awkward places, still
// arrives as one whole line; cutting it is the window's business.
TEST_F(TcpLink, LongReplySplitAcrossSegmentsArrivesWhole)
{
    connectLink();
    QSignalSpy received(&link, &IPTalkComponent::DataReceived);
    const QByteArray longLine = "06:" + QByteArray(300, 'N');
    for (const QByteArray& part : {longLine.left(1), longLine.mid(1, 126), longLine.mid(127) + "\n06:B", QByteArray("C\n")}) {
        peer->write(part);
        peer->flush();
        QTest::qWait(20);
    }
    while (received.count() < 2)
        ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), longLine);
    EXPECT_EQ(received.at(0).at(1).value<int16_t>(), 303);
    EXPECT_EQ(received.at(1).at(0).toByteArray(), QByteArray("06:BC"));
}

TEST_F(TcpLink, OwnDisconnectIsNotReportedAsServerClose)
{
    connectLink();
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    EXPECT_EQ(link.Send("02:user\n", 8), 0);
    EXPECT_EQ(link.Disconnect(), 0);
    EXPECT_EQ(readAtPeer(8), QByteArray("02:user\n"));  // what was sent still arrives
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 0);

    // Connecting again works, and replacing a live connection is not a server close either.
    connectLink();
    connectLink();
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(TcpLink, BadArgumentsStartNothing)
{
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    EXPECT_EQ(link.Connect(QString(), 1042), 1);
    EXPECT_EQ(link.Connect(QStringLiteral("127.0.0.1"), 0), 1);
    EXPECT_EQ(link.Connect(QStringLiteral("127.0.0.1"), 70000), 1);
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 1);
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(TcpLink, RefusedAttemptIsReportedLaterAndDropsHeldLines)
{
    const quint16 port = server.serverPort();
    server.close();
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    ASSERT_EQ(link.Connect(QStringLiteral("127.0.0.1"), port), 0);
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 0);
    EXPECT_EQ(closed.count(), 0);  // never from inside Connect
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(closed.at(0).at(0).value<int16_t>(), IPTalkComponent::kConnectFailed);
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 1);

    // A failure that our own Disconnect overtook is not reported.
    ASSERT_EQ(link.Connect(QStringLiteral("127.0.0.1"), port), 0);
    EXPECT_EQ(link.Disconnect(), 0);
    QTest::qWait(100);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(TcpLink, UnknownHostFailsWithoutBlocking)
{
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    ASSERT_EQ(link.Connect(QStringLiteral("no-such-host.invalid"), 1042), 0);
    ASSERT_TRUE(closed.count() == 1 || closed.wait(5000));
    EXPECT_EQ(closed.at(0).at(0).value<int16_t>(), IPTalkComponent::kConnectFailed);
}

} // namespace
