#pragma once
// Opening and re-opening the session of the database component, what the station does once
// connected (connection code, machine table, station record, title, report to the IP
// server) and the emergency mode that keeps it packing from the local article lists when
// the database cannot be reached.
#include "Commands.h"
#include "ServerWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ArticleLists;
class StationView;
struct StationServices;

class DatabaseConnection {
public:
    DatabaseConnection(const StationServices& services, StationView& view, ArticleLists& articles,
                       ServerWindowFactory createServerWindow);
    ~DatabaseConnection();

    // "&Verbinden": starts a session; the outcome arrives as the component's status.
    void ConnectDatabase();
    // "&Abmelden": the machine is held, the connection code forgotten, and a new
    // session started.
    void Logoff();

    // Notification 1 of the database component.
    void OnDatabaseStatus(long status);
    // WM_SERVER_SELECT: the IP server window's (or the connect dialog's) choice.
    void OnServerSelection(int selection, const std::optional<QString>& text);
    // A database operation found the connection gone: "Keine Verbindung zur Datenbank!",
    // the emergency password as at start, and tries to reconnect in the background. True
    // when the station may go on (emergency mode granted, or already in it).
    bool OnConnectionLost();
    // The clock's second: a connection that went away unnoticed starts the reconnection.
    void Watch();
    // Timer 50: the next try to reach the database again.
    void OnReconnectTimer();
    static constexpr int kReconnectMs = 10000;

    // The emergency password; granted: the local article lists are loaded and the station
    // is in emergency mode. False when refused.
    bool EmergencyLogin();
    // Reads the database's machine table and takes this station's entry (by TessanoID).
    // 1 when the table was read (also when no entry matched), else 0.
    int LoadMachineRecord();
    // Creates (again) the IP server window when the station uses the server.
    void OpenServerWindow();
    // "IP-Kommunikation": shows or hides the server window.
    void ToggleServerWindow();
    CommandState ServerWindowCommandState() const;

    bool IsConnected() const;
    bool MayConfigure() const;
    ServerWindow* serverWindow() const { return window.get(); }

    static constexpr int kMachineTableMax = 32767;

private:
    void OnConnected();
    void OnReconnected();
    void StartReconnecting();
    void ShowDatabaseLink();
    void SetConnectionCode(const QString& code);
    void ShowTitle();
    void AnnounceToServer();

    const StationServices& s;
    StationView& view;
    ArticleLists& articles;  // the local lists of emergency mode
    ServerWindowFactory createServerWindow;
    bool everConnected = false;   // a session was open once: its loss is a lost connection
    bool reconnecting = false;    // the session opened by the background reconnection
    bool lostPromptOpen = false;  // the emergency password asked after a lost connection
    std::unique_ptr<ServerWindow> window;
};
