#pragma once
// The IP server window's logic: asks the central server which database the station is to
// use, announces the station to it and keeps the log of the traffic. The window widget of
// the application shows the log and follows visibilityChanged; everything else is here, on
// QtCore, so it runs under test with fake timers and a scripted operator.
//
// The connection procedure: every attempt closes the pop-up, stops timer 42 and sends the
// request "05:DB-name?" (connecting first when the link is not open), then timer 42 repeats
// it once a second. After the 11th unanswered request the link is closed and opened again;
// after the 21st, and whenever a connection cannot be made, the operator chooses in the
// connect dialog: standard or backup database, emergency mode, or another round. The
// server's code 06 line names the database; the form gets it as WM_SERVER_SELECT and the
// station announces program (09) and user (02).
//
// The link's Connect only starts a connection (see IPTalkComponent): "socketOpen" means open
// or being opened, and a failed attempt, reported later, takes the path a refused Connect
// takes at once.
//
// What the server sends is not trusted: a reply is cut to 127 bytes (and at a NUL), a code
// is read only from two decimal digits, and a database name must obey the rule every
// database name obeys ([A-Za-z0-9_]{1,31}, a trailing line end removed) or it is not taken.
// What the station sends: a payload ends at its first line end and holds at most
// kMaxPayload bytes, so one message is always one line; the numeric messages end with a
// line feed like every other line.
#include "CIPTalk.h"
#include "ServerLogModel.h"
#include "ServerWindow.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

class CSettings;
class OperatorUi;
class TimerPort;

class CServerConnect final : public QObject, public ServerWindow {
    Q_OBJECT
public:
    static constexpr int kTimerId = 42;
    static constexpr int kRequestIntervalMs = 1000;
    static constexpr int kServerPort = 1042;
    static constexpr int kReconnectAt = 11;   // requests before the link is opened afresh
    static constexpr int kMaxRequests = 21;   // requests before the operator is asked
    static constexpr int kLineDelayMs = 100;  // pause before a delayed line
    static constexpr int kMaxReceived = 127;  // bytes of a reply that are read
    static constexpr int kMaxPayload = 255;   // bytes of a payload that are sent
    static constexpr int kSelectServerName = 0;
    static constexpr int kSelectStandard = 1;
    static constexpr int kSelectBackup = 2;
    static constexpr int kSelectEmergency = 3;

    struct Ports {
        const CSettings& settings;  // UseIPTalk, RemoteIP, AppType: read at each use
        OperatorUi& ui;             // pop-up, message box, connect dialog
        TimerPort& timers;          // the window's own: timer 42 and the pauses
        ServerSelectFn select;      // WM_SERVER_SELECT to the form; may be null
        QString userName;           // the account's name, sent with code 02
        int serverPort = kServerPort;
    };

    explicit CServerConnect(Ports ports, QObject* parent = nullptr);
    ~CServerConnect() override;

    // The IP link, to be bound before Initialize.
    CIPTalk& ipTalk() { return link; }
    // The window has been created: with UseIPTalk the first attempt, otherwise it hides.
    void Initialize();
    // One attempt (see above).
    void ConnectToServer();

    // ServerWindow
    void show() override;
    void hide() override;
    bool isConnectedToServer() const override { return socketOpen; }
    void postLine(ServerLine line, const QString& text) override;

    bool isVisible() const { return visible; }
    int retryCount() const { return retries; }
    bool dbNameReceived() const { return nameReceived; }
    QString serverDbName() const { return dbName; }
    ServerLogModel& logModel() { return log; }
    const ServerLogModel& logModel() const { return log; }

    // The code of a reply: its first two characters as a decimal number; nullopt when they
    // are not two digits.
    static std::optional<int> replyCode(QByteArrayView reply);
    // The database name of a code 06 reply (everything from the fourth character, without a
    // trailing line end); nullopt when it is no valid database name.
    static std::optional<QString> databaseNameOf(QByteArrayView reply);
    // One protocol line: two-digit code, colon, payload (cut as described above), line feed.
    static QByteArray formatLine(int code, const QString& payload);

signals:
    // The window is to be shown (brought to the top, given the focus) or hidden.
    void visibilityChanged(bool visible);

private:
    struct Outgoing {
        QByteArray line;
        bool delayed = false;
        bool evenWhenClosed = false;  // sent without looking at socketOpen
    };

    bool RequestOnce();
    bool AskOperator();
    void ReportNoConnection();
    void OnTimer(int id);
    void OnDataReceived(const QByteArray& data, int16_t length);
    void OnConnectionClosed(int16_t reason);
    void OnConnectFailed();
    void HandleLine(ServerLine line, const QString& text);
    void Enqueue(int code, const QString& payload, bool delayed, bool evenWhenClosed = false);
    void SendQueued();

    Ports p;
    CIPTalk link;
    ServerLogModel log;
    std::deque<Outgoing> outbox;
    bool pausing = false;  // the head of the outbox waits for its pause
    int retries = 0;
    bool nameReceived = false;
    bool socketOpen = false;
    bool visible = false;
    QString dbName;
};
