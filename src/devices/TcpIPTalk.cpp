#include "TcpIPTalk.h"

#include "JournalEvent.h"
#include "LogCategories.h"

#include <algorithm>

namespace {
constexpr qint64 kReadChunk = 4096;
}

TcpIPTalk::TcpIPTalk(int timeoutMs, QObject* parent)
    : IPTalkComponent(parent), connectTimeoutMs(timeoutMs > 0 ? timeoutMs : 3000), socket(this), connectTimer(this)
{
    socket.setReadBufferSize(kReadChunk);
    connectTimer.setSingleShot(true);
    connect(&connectTimer, &QTimer::timeout, this, &TcpIPTalk::attemptFailed);
    connect(&socket, &QTcpSocket::connected, this, &TcpIPTalk::onConnected);
    connect(&socket, &QTcpSocket::errorOccurred, this, &TcpIPTalk::onError);
    connect(&socket, &QTcpSocket::disconnected, this, &TcpIPTalk::onDisconnected);
    connect(&socket, &QTcpSocket::readyRead, this, &TcpIPTalk::readAvailable);
}

int16_t TcpIPTalk::Connect(const QString& address, int32_t port)
{
    if (address.trimmed().isEmpty() || port < 1 || port > 65535)
        return 1;
    // A new connection replaces the old one; dropping it is not the server's doing.
    dropConnection();
    link = Link::Connecting;
    connectTimer.start(connectTimeoutMs);
    socket.connectToHost(address.trimmed(), static_cast<quint16>(port));
    return 0;
}

int16_t TcpIPTalk::Send(const QByteArray& text, int16_t length)
{
    if (link == Link::Idle)
        return 1;
    const qint64 n = std::clamp<qint64>(length, 0, text.size());
    // While connecting the socket holds what is written and sends it once connected.
    if (socket.write(text.constData(), n) != n)
        return 2;
    if (link == Link::Open)
        socket.flush();  // out now, not when the event loop next runs; never waits
    return 0;
}

int16_t TcpIPTalk::Disconnect()
{
    ++attempt;
    if (link == Link::Idle)
        return 0;
    connectTimer.stop();
    link = Link::Idle;  // what follows is ours, not the server's
    framer.reset();
    // Lines already handed over still go out, also while the connection is still being
    // made: the socket closes once they are written.
    socket.disconnectFromHost();
    return 0;
}

QString TcpIPTalk::AboutBox() const
{
    QString text = QStringLiteral("IP-Verbindung (TCP)\nTessano-Gerätekomponente");
    if (link == Link::Open)
        text += QStringLiteral("\nServer: %1:%2").arg(socket.peerName()).arg(socket.peerPort());
    return text;
}

void TcpIPTalk::dropConnection()
{
    ++attempt;
    connectTimer.stop();
    link = Link::Idle;
    socket.abort();
    framer.reset();
}

void TcpIPTalk::onConnected()
{
    if (link != Link::Connecting)
        return;
    connectTimer.stop();
    link = Link::Open;
    JournalEvent(lcDevice()).device(QStringLiteral("IPTalk"))
        .info(QStringLiteral("Verbunden mit %1:%2").arg(socket.peerName()).arg(socket.peerPort()));
}

void TcpIPTalk::onError()
{
    if (link == Link::Connecting)
        attemptFailed();
    // An open connection that breaks also ends in disconnected(), which reports it.
    else if (link == Link::Open && socket.state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void TcpIPTalk::onDisconnected()
{
    if (link != Link::Open)
        return;
    link = Link::Idle;
    framer.reset();
    JournalEvent(lcDevice()).device(QStringLiteral("IPTalk")).reason(socket.errorString())
        .warning(QStringLiteral("Verbindung zum Server verloren"));
    emit ConnectionClosed(kClosedByServer);
}

void TcpIPTalk::attemptFailed()
{
    if (link != Link::Connecting)
        return;
    link = Link::Idle;
    connectTimer.stop();
    // Reported from the event loop: the socket may still be inside its error signal, and
    // a receiver may well try again at once.
    const unsigned failed = attempt;
    QMetaObject::invokeMethod(
        this,
        [this, failed] {
            if (failed != attempt)
                return;  // a new Connect or our own Disconnect came first
            JournalEvent(lcDevice()).device(QStringLiteral("IPTalk")).reason(socket.errorString())
                .warning(QStringLiteral("Keine Verbindung zum Server"));
            dropConnection();
            emit ConnectionClosed(kConnectFailed);
        },
        Qt::QueuedConnection);
}

void TcpIPTalk::readAvailable()
{
    while (link == Link::Open && socket.bytesAvailable() > 0) {
        const QByteArray chunk = socket.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        for (const std::string& line :
             framer.feed(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())))) {
            const QByteArray data(line.data(), static_cast<qsizetype>(line.size()));
            emit DataReceived(data, static_cast<int16_t>(data.size()), 0);
            // A receiver may have disconnected or reconnected the link meanwhile.
            if (link != Link::Open)
                return;
        }
    }
}
