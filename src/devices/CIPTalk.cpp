/*
 * Passes each IP-link call to the bound implementation; with none bound, every call returns
 * kAbsent (-1) without forwarding.
 */
#include "CIPTalk.h"

CIPTalk::CIPTalk(QObject* parent) : ComponentProxy(parent) {}

int16_t CIPTalk::Connect(const QString& address, int32_t port)
{
    return forward(kAbsent, [&](IPTalkComponent& c) { return c.Connect(address, port); });
}

int16_t CIPTalk::Send(const QByteArray& text, int16_t length)
{
    return forward(kAbsent, [&](IPTalkComponent& c) { return c.Send(text, length); });
}

int16_t CIPTalk::Disconnect()
{
    return forward(kAbsent, [](IPTalkComponent& c) { return c.Disconnect(); });
}
