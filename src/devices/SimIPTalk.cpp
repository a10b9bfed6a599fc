/*
 * Simulates the IP link and the server behind it. Connect, Send and Disconnect are logged and
 * answered from settable state, and later answers and failures arrive through the timer port. Each
 * scheduled callback carries the connection counter, so a Disconnect or a new Connect makes older
 * pending callbacks do nothing, and QPointer covers destruction. closeByServer and serverSends
 * play the server's side and act only while connected.
 */
#include "SimIPTalk.h"

#include "TimerPort.h"

#include <QPointer>

// dbName is cut to kMaxName Latin-1 bytes, so the "06:" answer stays at most 67 bytes and its size
// fits the int16_t length.
SimIPTalk::SimIPTalk(TimerPort& timers, QString name, QObject* parent)
    : IPTalkComponent(parent), timers(timers), dbName(name.toLatin1().left(kMaxName))
{
}

int16_t SimIPTalk::Connect(const QString& address, int32_t port)
{
    calls.add(IPTalkOp::Connect, "Connect", {address, port});
    if (connectResult != 0)
        return connectResult;
    ++connection;
    if (absent) {
        connected = false;
        QPointer<SimIPTalk> self(this);
        // While absent, Connect answers 0 as a started attempt would. The failure follows
        // failAfterMs later, unless another Connect or a Disconnect has raised the counter by
        // then.
        const unsigned tried = connection;
        timers.after(failAfterMs, [self, tried] {
            if (self && self->connection == tried)
                emit self->ConnectionClosed(kConnectFailed);
        });
        return 0;
    }
    connected = true;
    return 0;
}

int16_t SimIPTalk::Send(const QByteArray& text, int16_t length)
{
    // A negative length sends nothing, and a length beyond the text is cut to the text's size by
    // left().
    const QByteArray line = text.left(length < 0 ? 0 : length);
    calls.add(IPTalkOp::Send, "Send", {QString::fromLatin1(line), length});
    if (!connected)
        return 1;
    if (line.startsWith("05:") && !silent) {
        QPointer<SimIPTalk> self(this);
        const unsigned asked = connection;
        timers.after(answerMs, [self, asked] {
            if (!self || !self->connected || self->connection != asked)
                return;
            const QByteArray answer = "06:" + self->dbName;
            emit self->DataReceived(answer, static_cast<int16_t>(answer.size()), 0);
        });
    }
    return 0;
}

int16_t SimIPTalk::Disconnect()
{
    calls.add(IPTalkOp::Disconnect, "Disconnect");
    ++connection;  // nothing of the old connection arrives any more
    connected = false;
    return 0;
}

void SimIPTalk::closeByServer()
{
    if (!connected)
        return;
    connected = false;
    emit ConnectionClosed(kClosedByServer);
}

void SimIPTalk::serverSends(const QByteArray& line)
{
    if (connected)
        emit DataReceived(line, static_cast<int16_t>(line.size()), 0);
}

QString SimIPTalk::AboutBox() const
{
    return QStringLiteral("IP-Verbindung (Simulation)\nTessano-Gerätekomponente");
}
