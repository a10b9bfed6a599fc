/*
 * Accepts station TCP connections and wraps each socket in a StationConnection parented to this
 * server and kept in connections. It reacts to each connection's lineReceived and closed signals.
 * onLine reads the line's two-digit code. Code 04 records the station name on the connection and
 * under its peer address in stationsAt. Code 05 is answered with "06:" and the database name from
 * config.databaseFor. Each received line, connect and disconnect goes through write to the log
 * function with time, peer and station.
 */
#include "IpServer.h"

#include "ClockPort.h"
#include "StationConnection.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kCodeRequest = 5;
constexpr int kCodeStation = 4;
const QByteArray kAnswer = QByteArrayLiteral("06:");

// Two decimal digits, or nothing.
int codeOf(const QByteArray& line)
{
    // "05:..." gives 5 and "12..." gives 12; a line shorter than two characters or without two
    // leading digits, such as "5:...", gives -1.
    if (line.size() < 2 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9')
        return -1;
    return (line[0] - '0') * 10 + (line[1] - '0');
}

} // namespace

IpServer::IpServer(IpServerConfig c, const ClockPort& clockPort, LogFn logFn, QObject* parent)
    : QObject(parent), config(std::move(c)), clock(clockPort), log(std::move(logFn)), server(this)
{
    connect(&server, &QTcpServer::newConnection, this, &IpServer::accept);
}

IpServer::~IpServer()
{
    server.close();
}

QString IpServer::listen(const QHostAddress& address, quint16 port)
{
    // A whole line of stations may connect at once after a network outage.
    server.setListenBacklogSize(kListenBacklog);
    if (!server.listen(address, port))
        return QStringLiteral("Kann nicht auf %1:%2 lauschen: %3")
            .arg(address.toString()).arg(port).arg(server.errorString());
    return {};
}

void IpServer::stop()
{
    server.close();
    // Closing may report the end at once, which takes the connection off the list.
    const std::vector<StationConnection*> open = connections;
    for (StationConnection* c : open)
        c->close();
}

QString IpServer::printable(const QByteArray& text)
{
    QString out;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Bytes below 0x20 and DEL become \xNN, so CR shows as "\x0d". A backslash is doubled so a
        // literal "\x0d" sent by a station stays distinguishable from an escaped byte.
        if (c < 0x20 || c == 0x7f)
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else if (c == '\\')
            out += QStringLiteral("\\\\");
        else
            out += QChar(char16_t(c));  // the stations write Latin-1
    }
    return out;
}

void IpServer::accept()
{
    // One newConnection signal can stand for several pending sockets, so all are taken until
    // nextPendingConnection returns null.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto* connection = new StationConnection(socket, this);
        connections.push_back(connection);
        connect(connection, &StationConnection::lineReceived, this, &IpServer::onLine);
        connect(connection, &StationConnection::closed, this, &IpServer::onClosed);
        write(connection, QStringLiteral("verbunden"));
    }
}

void IpServer::onLine(StationConnection* connection, const QByteArray& line)
{
    const int code = codeOf(line);
    // Skips the two code digits and the separator; it is used only for code 04.
    const QByteArray payload = line.mid(3);
    if (code == kCodeStation) {
        const QString name = QString::fromLatin1(payload);
        connection->setStation(name);
        // operator[] creates an empty list for a new address. At most two names are kept, which is
        // enough to tell one station from several.
        QStringList& names = stationsAt[connection->peerAddress()];
        if (!names.contains(name) && names.size() < 2)
            names.append(name);
    }
    QString text = printable(line);
    if (code == kCodeRequest) {
        QString station = connection->station();
        // The address is used only when the connection announced no name itself and exactly one
        // name is known for that address.
        if (station.isEmpty()) {
            const QStringList names = stationsAt.value(connection->peerAddress());
            if (names.size() == 1)
                station = names.front();
        }
        if (const std::optional<QString> name = config.databaseFor(station, connection->peerAddress())) {
            // The database name is sent as Latin-1, the same encoding the stations write.
            connection->send(kAnswer + name->toLatin1() + '\n');
            text += QStringLiteral(" -> 06:") + *name;
        } else {
            text += QStringLiteral(" -> keine Datenbank für diese Station");
        }
    } else if (code < 0) {
        text += QStringLiteral(" (kein Code)");
    }
    write(connection, text);
}

void IpServer::onClosed(StationConnection* connection)
{
    write(connection, QStringLiteral("getrennt"));
    // Taken off the list before deletion; deleteLater is used because this runs from the
    // connection's own signal.
    connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
    connection->deleteLater();
}

void IpServer::write(StationConnection* connection, const QString& text)
{
    // Without a log function nothing is formatted.
    if (!log)
        return;
    const QString station = connection->station().isEmpty()
                                ? QStringLiteral("-")
                                : QLatin1Char('"') + printable(connection->station().toLatin1()) + QLatin1Char('"');
    log(QStringLiteral("%1 %2 %3 %4")
            .arg(clock.now().toString(Qt::ISODateWithMs), connection->peer(), station, text));
}
