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
class CDB_OBJs;
class CSettings;
class FormModel;
class FramePort;
class MachineControl;
class OperatorUi;
class ProductionState;
class TimerPort;
struct InkJetParams;

class DatabaseConnection {
public:
    struct Actions {
        std::function<void()> refreshControls;
        // ShowMessage of the form (pop-up in PLC mode).
        std::function<void(const QString& text, const QString& caption, int type)> showMessage;
        // Runs after the current handler.
        std::function<void(std::function<void()>)> post;
        std::function<void(CommandId)> postCommand;
        // The program ends with this exit code (status -2 of the database).
        std::function<void(int code)> exitProgram;
    };

    // The parts of the station this class works with.
    struct Station {
        ProductionState& state;
        CSettings& settings;
        InkJetParams& inkJetParams;  // the station's MachineRecord lives here
        bool& emergencyMode;
        CDB_OBJs& database;
        MachineControl& machine;
        FormModel& form;
        FramePort* frame;
        OperatorUi& ui;
        TimerPort& timers;
        ArticleLists& articles;
        ServerWindowFactory createServerWindow;
    };

    DatabaseConnection(Station station, Actions actions);
    ~DatabaseConnection();
    // The form's calls, when they can only be given after construction.
    void SetActions(Actions a) { actions = std::move(a); }

    // "&Verbinden": starts a session; the outcome arrives as the component's status.
    void ConnectDatabase();
    // "&Abmelden": the machine is held, the connection code forgotten, and a new
    // session started.
    void Logoff();

    // Notification 1 of the database component.
    void OnDatabaseStatus(long status);
    // WM_SERVER_SELECT: the IP server window's (or the connect dialog's) choice.
    void OnServerSelection(int selection, const std::optional<QString>& text);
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
    void SetConnectionCode(const QString& code);
    void ShowTitle();
    void AnnounceToServer();

    Station s;
    Actions actions;
    std::unique_ptr<ServerWindow> window;
};
