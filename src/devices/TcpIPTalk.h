#pragma once
// The IP link over TCP, on the event loop: Connect starts the connection and returns at
// once (see IPTalkComponent for how the outcome arrives); an attempt that has not connected
// within the configured time is given up. Each line received (see ServerLineFramer) is one
// DataReceived.
// Results: Connect 0 started, 1 bad address or port; Send 0 written or held until the
// connection stands, 1 not connected, 2 write failed; Disconnect 0.
#include "IPTalkComponent.h"
#include "ServerLineFramer.h"

#include <QTcpSocket>
#include <QTimer>

class TcpIPTalk final : public IPTalkComponent {
    Q_OBJECT
public:
    explicit TcpIPTalk(int connectTimeoutMs = 3000, QObject* parent = nullptr);

    int16_t Connect(const QString& address, int32_t port) override;
    int16_t Send(const QByteArray& text, int16_t length) override;
    int16_t Disconnect() override;
    QString AboutBox() const override;

private:
    enum class Link { Idle, Connecting, Open };

    void dropConnection();
    void onConnected();
    void onError();
    void onDisconnected();
    void attemptFailed();
    void readAvailable();

    int connectTimeoutMs;
    QTcpSocket socket;
    QTimer connectTimer;
    ServerLineFramer framer;
    Link link = Link::Idle;
    // Bumped by every Connect and Disconnect: a failure reported late for an earlier
    // attempt is dropped.
    unsigned attempt = 0;
};
