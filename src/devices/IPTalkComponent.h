#pragma once
// The TCP link to the central server: one protocol line per DataReceived.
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
    explicit IPTalkComponent(QObject* parent = nullptr) : QObject(parent) {}

    // 0 means connected.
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
