#pragma once
// What the production form asks of the IP server window: the small window that asks the
// central server which database to use and to which the station announces itself. The
// application creates it through StationContext::createServerWindow.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The lines handed to the window, by their window-message numbers (WM_USER+n). A null text
// (QString()) is a message without text; the numeric ones carry their number as decimal
// text. "Delayed" lines wait 100 ms before they go out, holding up the lines behind them.
enum class ServerLine {
    ConnectionCode = 1002,   // code 03 with the text
    Code07Text = 1003,       // code 07 with the text; nothing for a null text
    StationName = 1004,      // code 04 with the text
    UserName = 1005,         // code 02 with the text, delayed
    AnnounceProgram = 1006,  // code 09 "Tessano" (not for AppType 3), then UserName with the account
    DatabaseName = 1007,     // code 06 with the text, delayed
    Code07Number = 1008,     // code 07 with the number, delayed; nothing for 0
    Code08Number = 1009,     // code 08 with the number, delayed
    Code10Text = 1010,       // codes 10, 11, 12 with the text, delayed; nothing for a null text
    Code11Text = 1011,
    Code12Text = 1012,
};

class ServerWindow {
public:
    virtual ~ServerWindow() = default;

    // Shown, brought to the top and given the focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    // The link to the server is open: lines handed over now are sent.
    virtual bool isConnectedToServer() const = 0;
    // Posts one message; the window handles it after the current handler and the line goes
    // out when its turn comes (see ServerLine).
    virtual void postLine(ServerLine line, const QString& text) = 0;
};

// The window's choice for the form (WM_SERVER_SELECT): 0 with the database name the server
// sent, 1 standard database, 2 backup database, 3 emergency mode. The form takes it up
// after the handler that made the choice.
using ServerSelectFn = std::function<void(int selection, const std::optional<QString>& text)>;
// Null when the window cannot be created.
using ServerWindowFactory = std::function<std::unique_ptr<ServerWindow>(ServerSelectFn onSelect)>;
