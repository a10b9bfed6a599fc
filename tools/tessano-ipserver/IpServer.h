#pragma once
// The central server the stations ask for their production database. It listens for the
// stations' TCP connections (port 1042 by default), answers each request line "05:..." with
// "06:" and the database the configuration names for that station, and logs every line a
// station sends (program 09, user 02, station 04, connection code 03, database 06, ...) with
// time and station, one log line each. Any number of stations at once, all on the event
// loop. A station name announced with code 04 is remembered for the station's address, so
// the next request from there is answered by name (unless several stations announced
// themselves from that address).
#include "IpServerConfig.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <vector>

class ClockPort;
class StationConnection;

class IpServer final : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 1042;
    static constexpr int kListenBacklog = 1024;

    using LogFn = std::function<void(const QString& line)>;

    IpServer(IpServerConfig config, const ClockPort& clock, LogFn log, QObject* parent = nullptr);
    ~IpServer() override;

    // Returns the error text, empty when listening.
    QString listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server.serverPort(); }
    QHostAddress address() const { return server.serverAddress(); }
    // Stops listening and closes every station's connection.
    void stop();

    int stationCount() const { return static_cast<int>(connections.size()); }
    void setConfig(IpServerConfig c) { config = std::move(c); }

    // Control characters of a station's text made visible, for a log that stays one line.
    static QString printable(const QByteArray& text);

private:
    void accept();
    void onLine(StationConnection* connection, const QByteArray& line);
    void onClosed(StationConnection* connection);
    void write(StationConnection* connection, const QString& text);

    IpServerConfig config;
    const ClockPort& clock;
    LogFn log;
    QTcpServer server;
    std::vector<StationConnection*> connections;  // children of this object
    QHash<QString, QStringList> stationsAt;       // address -> station names announced from it
};
