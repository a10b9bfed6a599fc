#include "CServerConnect.h"

#include "CSettings.h"
#include "OperatorUi.h"
#include "SqlDatabase.h"
#include "TimerPort.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcServer, "tessano.server")

const QByteArray kRequest = QByteArrayLiteral("05:DB-name?\n");
constexpr int kCodeServerName = 6;
constexpr int kCodeStationCode = 3;
constexpr int kCodeText07 = 7;
constexpr int kCodeStationName = 4;
constexpr int kCodeUser = 2;
constexpr int kCodeProgram = 9;
constexpr int kCodeDatabase = 6;
constexpr int kCodeNumber08 = 8;

// The program announces itself on every station type but bulk packing (and the types that
// are not offered beyond 5).
bool announcesProgram(int appType)
{
    return appType == 0 || appType == 1 || appType == 2 || appType == 4 || appType == 5;
}

// For the log of the running station: control characters of an outside text made visible.
QString printable(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                          : QString(c);
    return out;
}

} // namespace

CServerConnect::CServerConnect(Ports ports, QObject* parent) : QObject(parent), p(std::move(ports)), link(this)
{
    p.timers.setHandler([this](int id) { OnTimer(id); });
    connect(&link, &IPTalkComponent::DataReceived, this,
            [this](const QByteArray& data, int16_t length, int16_t) { OnDataReceived(data, length); });
    connect(&link, &IPTalkComponent::ConnectionClosed, this, &CServerConnect::OnConnectionClosed);
}

CServerConnect::~CServerConnect()
{
    p.timers.stop(kTimerId);
    p.timers.setHandler({});
    if (socketOpen) {
        link.Disconnect();
        socketOpen = false;
        nameReceived = false;
    }
}

void CServerConnect::Initialize()
{
    if (p.settings.UseIPTalk)
        ConnectToServer();
    else
        hide();
}

// ---------------------------------------------------------------------------------------
// Connection procedure

void CServerConnect::ConnectToServer()
{
    // A refused connection, or the last unanswered request, hands over to the operator;
    // "Wiederholen" starts the next round here instead of nesting another call. The boxes
    // are modal: the station may have closed the window meanwhile.
    const QPointer<CServerConnect> self(this);
    while (!RequestOnce()) {
        if (!self || !AskOperator() || !self)
            return;
        link.Disconnect();
        socketOpen = false;
    }
}

// Steps 1 to 3 of an attempt. True when the request went out (or waits for the connection);
// false when the operator has to choose.
bool CServerConnect::RequestOnce()
{
    p.ui.popUp(PopUpCall::StopPopUp);
    p.timers.stop(kTimerId);
    if (retries == kReconnectAt) {
        link.Disconnect();
        socketOpen = false;
    }
    if (retries >= kMaxRequests)
        return false;
    ++retries;
    if (!socketOpen) {
        const int16_t result = link.Connect(QString::fromStdString(p.settings.RemoteIP), p.serverPort);
        socketOpen = (static_cast<uint16_t>(result) & 0xFFFFu) == 0;
    }
    if (!socketOpen) {
        ReportNoConnection();
        return false;
    }
    p.ui.popUp(PopUpCall::StartPopUp, QStringLiteral("IP-Verbindung"), QStringLiteral("Verbinde mit Server"));
    link.Send(kRequest, static_cast<int16_t>(kRequest.size()));
    log.add(QString::fromLatin1(kRequest));
    p.timers.start(kTimerId, kRequestIntervalMs);
    return true;
}

void CServerConnect::ReportNoConnection()
{
    const QPointer<CServerConnect> self(this);
    p.ui.messageBox(QStringLiteral("Keine Verbindung zu Zentralrechner!\nBitte Administrator benachrichtigen"),
                    QStringLiteral("Fehler beim Prüfen des Datenbanknamens"), msgbox::Stop);
    if (self)
        hide();
}

// Step 4: the connect dialog. True for "Wiederholen" (also Escape or closing it).
bool CServerConnect::AskOperator()
{
    retries = 0;
    const QPointer<CServerConnect> self(this);
    const ConnectChoice choice = p.ui.connectDialog().value_or(ConnectChoice::Retry);
    if (!self)
        return false;
    int selection = -1;
    switch (choice) {
    case ConnectChoice::Retry:
        return true;
    case ConnectChoice::Standard:
        selection = kSelectStandard;
        break;
    case ConnectChoice::Backup:
        selection = kSelectBackup;
        break;
    case ConnectChoice::Emergency:
        selection = kSelectEmergency;
        break;
    }
    if (p.select)
        p.select(selection, std::nullopt);
    return false;
}

void CServerConnect::OnTimer(int id)
{
    if (id != kTimerId)
        return;
    if (nameReceived)
        p.timers.stop(kTimerId);
    else
        ConnectToServer();
}

void CServerConnect::OnConnectionClosed(int16_t reason)
{
    if (reason == IPTalkComponent::kConnectFailed) {
        // Handled from the event loop, away from the link's own signal.
        QMetaObject::invokeMethod(this, &CServerConnect::OnConnectFailed, Qt::QueuedConnection);
        return;
    }
    socketOpen = false;
    nameReceived = false;
    log.add(QStringLiteral("Connection closed by Server!"));
}

// The attempt that Connect started did not connect: what a refused Connect does at once.
void CServerConnect::OnConnectFailed()
{
    if (!socketOpen)
        return;  // given up meanwhile
    socketOpen = false;
    p.ui.popUp(PopUpCall::StopPopUp);
    p.timers.stop(kTimerId);
    const QPointer<CServerConnect> self(this);
    ReportNoConnection();
    if (self && AskOperator() && self) {
        link.Disconnect();
        ConnectToServer();
    }
}

// ---------------------------------------------------------------------------------------
// Reception

std::optional<int> CServerConnect::replyCode(QByteArrayView reply)
{
    if (reply.size() < 2)
        return std::nullopt;
    const char first = reply[0];
    const char second = reply[1];
    if (first < '0' || first > '9' || second < '0' || second > '9')
        return std::nullopt;
    return (first - '0') * 10 + (second - '0');
}

std::optional<QString> CServerConnect::databaseNameOf(QByteArrayView reply)
{
    if (reply.size() < 3)
        return std::nullopt;
    QByteArrayView name = reply.sliced(3);
    while (!name.isEmpty() && (name.back() == '\n' || name.back() == '\r'))
        name.chop(1);
    const QString text = QString::fromLatin1(name);
    if (!SqlDatabase::IsValidName(text))
        return std::nullopt;
    return text;
}

void CServerConnect::OnDataReceived(const QByteArray& data, int16_t length)
{
    p.ui.popUp(PopUpCall::StopPopUp);
    QByteArrayView reply(data.constData(), std::clamp<qsizetype>(length, 0, data.size()));
    reply = reply.first(std::min<qsizetype>(reply.size(), kMaxReceived));
    if (const qsizetype nul = reply.indexOf('\0'); nul >= 0)
        reply = reply.first(nul);  // the text ends there
    log.add(QString::fromLatin1(reply));

    if (replyCode(reply) != kCodeServerName)
        return;
    const std::optional<QString> name = databaseNameOf(reply);
    if (!name) {
        // Not a database name: the requests go on, and the operator chooses if none comes.
        qCWarning(lcServer, "Datenbankname vom Server abgelehnt: \"%s\"",
                  qUtf8Printable(printable(QString::fromLatin1(reply.sliced(3)))));
        return;
    }
    nameReceived = true;
    retries = 0;
    dbName = *name;
    if (p.select)
        p.select(kSelectServerName, dbName);
    postLine(ServerLine::AnnounceProgram, {});
}

// ---------------------------------------------------------------------------------------
// Lines to the server

QByteArray CServerConnect::formatLine(int code, const QString& payload)
{
    QByteArray bytes = payload.toLatin1();
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype nul = bytes.indexOf('\0');
    qsizetype cut = bytes.size();
    for (const qsizetype at : {end, cr, nul})
        if (at >= 0)
            cut = std::min(cut, at);
    bytes.truncate(std::min<qsizetype>(cut, kMaxPayload));
    QByteArray line = QByteArray::number(code).rightJustified(2, '0');
    line += ':';
    line += bytes;
    line += '\n';
    return line;
}

void CServerConnect::postLine(ServerLine line, const QString& text)
{
    QMetaObject::invokeMethod(this, [this, line, text] { HandleLine(line, text); }, Qt::QueuedConnection);
}

void CServerConnect::HandleLine(ServerLine line, const QString& text)
{
    bool numberOk = false;
    const long number = text.toLong(&numberOk);
    switch (line) {
    case ServerLine::ConnectionCode:
        Enqueue(kCodeStationCode, text, false);
        break;
    case ServerLine::Code07Text:
        if (!text.isNull())
            Enqueue(kCodeText07, text, false);
        break;
    case ServerLine::StationName:
        Enqueue(kCodeStationName, text, false);
        break;
    case ServerLine::UserName:
        Enqueue(kCodeUser, text, true);
        break;
    case ServerLine::AnnounceProgram:
        if (announcesProgram(p.settings.AppType))
            Enqueue(kCodeProgram, QStringLiteral("Tessano"), false, true);
        postLine(ServerLine::UserName, p.userName);
        break;
    case ServerLine::DatabaseName:
        Enqueue(kCodeDatabase, text, true);
        break;
    case ServerLine::Code07Number:
        if (numberOk && number != 0)
            Enqueue(kCodeText07, QString::number(number), true);
        break;
    case ServerLine::Code08Number:
        if (numberOk)
            Enqueue(kCodeNumber08, QString::number(number), true);
        break;
    case ServerLine::Code10Text:
    case ServerLine::Code11Text:
    case ServerLine::Code12Text:
        if (!text.isNull())
            Enqueue(static_cast<int>(line) - 1000, text, true);
        break;
    }
}

void CServerConnect::Enqueue(int code, const QString& payload, bool delayed, bool evenWhenClosed)
{
    outbox.push_back({formatLine(code, payload), delayed, evenWhenClosed});
    SendQueued();
}

// The lines go out in the order they were handed over; a delayed one pauses first and holds
// up those behind it, as the station's pause did, but without stopping the event loop.
void CServerConnect::SendQueued()
{
    while (!outbox.empty() && !pausing) {
        Outgoing& next = outbox.front();
        if (next.delayed) {
            next.delayed = false;
            pausing = true;
            QPointer<CServerConnect> self(this);
            p.timers.after(kLineDelayMs, [self] {
                if (!self)
                    return;
                self->pausing = false;
                self->SendQueued();
            });
            return;
        }
        const Outgoing line = std::move(next);
        outbox.pop_front();
        // Lines for a closed link are dropped; what Send answers does not matter.
        if (socketOpen || line.evenWhenClosed)
            link.Send(line.line, static_cast<int16_t>(line.line.size()));
    }
}

// ---------------------------------------------------------------------------------------
// Showing and hiding

void CServerConnect::show()
{
    visible = true;
    emit visibilityChanged(true);
}

void CServerConnect::hide()
{
    visible = false;
    emit visibilityChanged(false);
}
