#pragma once
// One station's connection to the central server: the socket, the line framing of what the
// station sends, and what the station has told about itself.
#include "ServerLineFramer.h"

#include <QObject>
#include <QString>

class QTcpSocket;

class StationConnection final : public QObject {
    Q_OBJECT
public:
    // Longest line read from a station; the rest of a longer one is dropped.
    static constexpr std::size_t kMaxLine = 1024;

    // Takes the socket over.
    explicit StationConnection(QTcpSocket* socket, QObject* parent = nullptr);

    // "address:port" of the station, IPv4 written plainly.
    QString peer() const { return address + QLatin1Char(':') + QString::number(port); }
    QString peerAddress() const { return address; }
    // The station name of its code 04 line; empty until announced.
    QString station() const { return stationName; }
    void setStation(const QString& name) { stationName = name; }

    void send(const QByteArray& line);
    void close();

signals:
    void lineReceived(StationConnection* connection, const QByteArray& line);
    void closed(StationConnection* connection);

private:
    void readAvailable();

    QTcpSocket* socket;
    ServerLineFramer framer{kMaxLine};
    QString address;
    quint16 port = 0;
    QString stationName;
    bool ended = false;
};
