#pragma once
// What the production form asks of the IP server window: the small window that asks the
// central server which database to use and to which the station announces itself. The
// application creates it through StationContext::createServerWindow.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The lines the form hands to the window, by their window-message numbers.
enum class ServerLine {
    ConnectionCode = 1002,  // WM_USER+1002: code 03
    StationName = 1004,     // WM_USER+1004: code 04
    DatabaseName = 1007,    // WM_USER+1007: code 06
};

class ServerWindow {
public:
    virtual ~ServerWindow() = default;

    // Shown, brought to the top and given the focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    // The link to the server is open: lines handed over now are sent.
    virtual bool isConnectedToServer() const = 0;
    // Queues one line; it is sent after the current handler (some 100 ms later).
    virtual void postLine(ServerLine line, const QString& text) = 0;
};

// The window's choice for the form (WM_SERVER_SELECT): 0 with the database name the server
// sent, 1 standard database, 2 backup database, 3 emergency mode. The form takes it up
// after the handler that made the choice.
using ServerSelectFn = std::function<void(int selection, const std::optional<QString>& text)>;
// Null when the window cannot be created.
using ServerWindowFactory = std::function<std::unique_ptr<ServerWindow>(ServerSelectFn onSelect)>;
