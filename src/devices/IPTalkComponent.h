#pragma once
// The TCP link to the central server: one protocol line per DataReceived.
//
// Nothing here waits for the network. Connect only starts the connection:
//   - result 0: the attempt has started (or the link is already open). Lines handed to Send
//     meanwhile are held and go out once the connection stands. If the attempt fails
//     (refused, unreachable, no answer in time), ConnectionClosed(kConnectFailed) follows
//     later and the held lines are dropped.
//   - any other result: nothing was started (bad address or port, or the component is
//     absent), and no notification follows.
// ConnectionClosed(kClosedByServer) means that an open connection was ended by the server or
// broke. Our own Disconnect is never reported.
#include "ComponentFactory.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

enum class IPTalkOp { Connect = 2, Send = 3, Disconnect = 6 };
enum class IPTalkNotification { Notification1 = 1, ConnectionClosed = 3, DataReceived = 5 };

class IPTalkComponent : public QObject {
    Q_OBJECT
public:
    // Reasons of ConnectionClosed.
    static constexpr int16_t kClosedByServer = 0;
    static constexpr int16_t kConnectFailed = 1;

    explicit IPTalkComponent(QObject* parent = nullptr) : QObject(parent) {}

    // 0: the connection attempt has started (see above).
    virtual int16_t Connect(const QString& address, int32_t port) = 0;
    // Sends the first `length` bytes of `text` (at most its size).
    virtual int16_t Send(const QByteArray& text, int16_t length) = 0;
    virtual int16_t Disconnect() = 0;
    virtual QString AboutBox() const = 0;

signals:
    void Notification1(int32_t first, int32_t second, int16_t third);
    void ConnectionClosed(int16_t reason);
    // One received line without its line end; `length` is data.size().
    void DataReceived(const QByteArray& data, int16_t length, int16_t reserved);
};

using IPTalkFactory = ComponentFactory<IPTalkComponent>;
Q_DECLARE_INTERFACE(IPTalkFactory, "org.qorm.Tessano.IPTalkComponent/1.0")
