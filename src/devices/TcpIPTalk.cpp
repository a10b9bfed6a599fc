#include "TcpIPTalk.h"

#include "JournalEvent.h"
#include "LogCategories.h"

#include <algorithm>

namespace {
constexpr qint64 kReadChunk = 4096;
}

TcpIPTalk::TcpIPTalk(int timeoutMs, QObject* parent)
    : IPTalkComponent(parent), connectTimeoutMs(timeoutMs > 0 ? timeoutMs : 3000), socket(this)
{
    socket.setReadBufferSize(kReadChunk);
    connect(&socket, &QTcpSocket::readyRead, this, &TcpIPTalk::readAvailable);
    connect(&socket, &QTcpSocket::disconnected, this, &TcpIPTalk::lost);
}

int16_t TcpIPTalk::Connect(const QString& address, int32_t port)
{
    if (address.trimmed().isEmpty() || port < 1 || port > 65535)
        return 1;
    closingOurselves = true;  // dropping an old connection is not the server's doing
    socket.abort();
    framer.reset();
    closingOurselves = false;
    socket.connectToHost(address.trimmed(), static_cast<quint16>(port));
    const QString server = QStringLiteral("%1:%2").arg(address.trimmed()).arg(port);
    if (socket.waitForConnected(connectTimeoutMs)) {
        JournalEvent(lcDevice()).device(QStringLiteral("IPTalk")).info(QStringLiteral("Verbunden mit %1").arg(server));
        return 0;
    }
    JournalEvent(lcDevice()).device(QStringLiteral("IPTalk")).reason(socket.errorString())
        .warning(QStringLiteral("Keine Verbindung zu %1").arg(server));
    socket.abort();
    return 2;
}

int16_t TcpIPTalk::Send(const QByteArray& text, int16_t length)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return 1;
    const qint64 n = std::clamp<qint64>(length, 0, text.size());
    if (socket.write(text.constData(), n) != n)
        return 2;
    socket.flush();  // out now, not when the event loop next runs
    return 0;
}

int16_t TcpIPTalk::Disconnect()
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return 0;
    // Lines already sent still go out; the close that follows is ours, not the server's.
    closingOurselves = true;
    socket.disconnectFromHost();
    return 0;
}

QString TcpIPTalk::AboutBox() const
{
    QString text = QStringLiteral("IP-Verbindung (TCP)\nTessano-Gerätekomponente");
    if (socket.state() == QAbstractSocket::ConnectedState)
        text += QStringLiteral("\nServer: %1:%2").arg(socket.peerName()).arg(socket.peerPort());
    return text;
}

void TcpIPTalk::readAvailable()
{
    while (socket.bytesAvailable() > 0) {
        const QByteArray chunk = socket.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        for (const std::string& line :
             framer.feed(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())))) {
            const QByteArray data(line.data(), static_cast<qsizetype>(line.size()));
            emit DataReceived(data, static_cast<int16_t>(data.size()), 0);
        }
    }
}

void TcpIPTalk::lost()
{
    framer.reset();
    if (closingOurselves) {
        closingOurselves = false;
        return;
    }
    JournalEvent(lcDevice()).device(QStringLiteral("IPTalk")).reason(socket.errorString())
        .warning(QStringLiteral("Verbindung zum Server verloren"));
    emit ConnectionClosed(0);
}
