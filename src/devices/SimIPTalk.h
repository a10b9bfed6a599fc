#pragma once
// Simulated IP link with a simulated central server behind it. Connect starts at once (or
// gives the set result); every "05:" request line is answered after `answerMs` with the
// line "06:" and the database name, as the server does. Lines sent are in the call log.
// For the failure paths the server can be silent (never answers), absent (Connect starts
// and the attempt fails a moment later, as over TCP) or close the connection.
#include "CallLog.h"
#include "IPTalkComponent.h"

class TimerPort;

class SimIPTalk final : public IPTalkComponent {
    Q_OBJECT
public:
    explicit SimIPTalk(TimerPort& timers, QString dbName = QStringLiteral("BARCODE"), QObject* parent = nullptr);

    int16_t Connect(const QString& address, int32_t port) override;
    int16_t Send(const QByteArray& text, int16_t length) override;
    int16_t Disconnect() override;
    QString AboutBox() const override;

    // The server ends the connection.
    void closeByServer();
    // The server sends `line` (without its line end) on the open connection.
    void serverSends(const QByteArray& line);

    void setConnectResult(int16_t result) { connectResult = result; }
    void setAnswerDelay(int ms) { answerMs = ms < 0 ? 0 : ms; }
    void setSilent(bool on) { silent = on; }
    // Connection attempts fail after `failMs` with ConnectionClosed(kConnectFailed).
    void setServerAbsent(bool on, int failMs = 50)
    {
        absent = on;
        failAfterMs = failMs < 0 ? 0 : failMs;
    }
    bool isConnected() const { return connected; }
    const CallLog& log() const { return calls; }

private:
    static constexpr qsizetype kMaxName = 64;

    TimerPort& timers;
    CallLog calls;
    QByteArray dbName;
    int16_t connectResult = 0;
    int answerMs = 200;
    int failAfterMs = 50;
    unsigned connection = 0;  // answers belong to the connection they were asked on
    bool connected = false;
    bool silent = false;
    bool absent = false;
};
