#pragma once
// The IP server window: a small panel without caption placed over the main form, showing
// the log of the traffic with the central server under "Kommunikation mit IP-Server". The
// work is CServerConnect's; the panel shows its log and appears or hides as it says. It has
// its own timers (timer 42 and the pauses of its lines).
#include "CServerConnect.h"
#include "QtTimerPort.h"
#include "ServerWindow.h"

#include <QFrame>

#include <functional>
#include <memory>

class CIPTalk;
class CSettings;
class OperatorUi;

namespace Ui {
class ServerConnectWindow;
}

class ServerConnectWindow final : public QFrame, public ServerWindow {
    Q_OBJECT
public:
    struct Setup {
        const CSettings& settings;
        OperatorUi& ui;
        ServerSelectFn select;
        QString userName;
        // Binds the window's IP link to the implementation the settings name.
        std::function<void(CIPTalk&)> bindLink;
    };

    // Created over `form` and initialised (with UseIPTalk the first request goes out).
    ServerConnectWindow(Setup setup, QWidget* form);
    ~ServerConnectWindow() override;

    CServerConnect& logic() { return *connection; }

    // ServerWindow: these go through the logic, which decides what the panel shows.
    void show() override;
    void hide() override;
    bool isConnectedToServer() const override;
    void postLine(ServerLine line, const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool visible);
    void place();

    std::unique_ptr<Ui::ServerConnectWindow> ui;
    QtTimerPort timers;
    std::unique_ptr<CServerConnect> connection;
};
