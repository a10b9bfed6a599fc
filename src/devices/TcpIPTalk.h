#pragma once
// The IP link over TCP. Connect waits for the connection for at most the configured time,
// because its result must say whether the link is up. Each line received (see
// ServerLineFramer) is one DataReceived; the server closing the connection, or the
// connection breaking, gives ConnectionClosed(0), our own Disconnect does not.
// Results: Connect 0 connected, 1 bad address or port, 2 no connection; Send 0 written,
// 1 not connected, 2 write failed; Disconnect 0.
#include "IPTalkComponent.h"
#include "ServerLineFramer.h"

#include <QTcpSocket>

class TcpIPTalk final : public IPTalkComponent {
    Q_OBJECT
public:
    explicit TcpIPTalk(int connectTimeoutMs = 3000, QObject* parent = nullptr);

    int16_t Connect(const QString& address, int32_t port) override;
    int16_t Send(const QByteArray& text, int16_t length) override;
    int16_t Disconnect() override;
    QString AboutBox() const override;

private:
    void readAvailable();
    void lost();

    int connectTimeoutMs;
    QTcpSocket socket;
    ServerLineFramer framer;
    bool closingOurselves = false;
};
