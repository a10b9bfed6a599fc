/*
 * Wraps one accepted station socket. The bytes it reads are cut into lines by the framer, and each
 * line is emitted with lineReceived; the socket's disconnect becomes a single closed signal.
 */
#include "StationConnection.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QString plainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    // An IPv4-mapped IPv6 peer is written as plain dotted IPv4, so it can match the IPv4 address
    // keys of the configuration.
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

StationConnection::StationConnection(QTcpSocket* s, QObject* parent)
    : QObject(parent), socket(s), address(plainAddress(s->peerAddress())), port(s->peerPort())
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &StationConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // The ended flag makes closed fire at most once for this object.
        if (ended)
            return;
        ended = true;
        emit closed(this);
    });
}

void StationConnection::send(const QByteArray& line)
{
    // Nothing is written unless the socket is connected, so a line sent while closing or after
    // closing is dropped without notice.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->write(line);
}

void StationConnection::close()
{
    socket->disconnectFromHost();
}

void StationConnection::readAvailable()
{
    while (socket->bytesAvailable() > 0) {
        // Reads in pieces of at most 4096 bytes. The framer keeps partial lines between calls, and
        // an empty read ends the loop even if bytesAvailable still reported data.
        const QByteArray chunk = socket->read(4096);
        if (chunk.isEmpty())
            break;
        for (const std::string& line :
             framer.feed(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size()))))
            emit lineReceived(this, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    }
}
