#pragma once
// Proxy of the IP link. Absent: Connect, Send and Disconnect give -1 (low 16 bits not 0:
// not connected).
#include "ComponentProxy.h"
#include "IPTalkComponent.h"

class CIPTalk final : public ComponentProxy<IPTalkComponent> {
    Q_OBJECT
public:
    explicit CIPTalk(QObject* parent = nullptr);

    int16_t Connect(const QString& address, int32_t port) override;
    int16_t Send(const QByteArray& text, int16_t length) override;
    int16_t Disconnect() override;
};
