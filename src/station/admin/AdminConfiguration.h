#pragma once
// "&Konfiguration": behind the administrator password, the "Administratormaske" in a loop.
// The form edits the settings in memory. The buttons of its M600 page close it with a code
// whose operation runs here before the form opens again; "&Speichern" writes the settings
// and lets the main form catch up with what changed; "Ab&brechen" only refreshes the form.
#include <functional>
#include <vector>

enum class AdminResult;
class CSettings;
class DatabaseConnection;
class OperatorUi;
struct InkJetParams;
struct MachineRecord;

class AdminConfiguration {
public:
    // The parts of the station the form works on.
    struct Station {
        CSettings& settings;
        InkJetParams& inkJetParams;
        OperatorUi& ui;
        const DatabaseConnection& database;
        const bool& emergencyMode;
        const std::vector<MachineRecord>& machineTable;  // empty while not loaded
        // Writes the main sections and the inkjet section of the settings file.
        std::function<void()> saveAllSettings;
    };
    // The main form's reactions.
    struct Actions {
        // The M600 page's codes 1124 to 1127.
        std::function<void(AdminResult code)> runM600Code;
        // The inkjet after a save: a changed type re-initialised, the print delay cut.
        std::function<void(int previousInkjetType)> afterSave;
        std::function<void(bool fromScanner)> enableHandInput;
        std::function<void(bool show)> showMisreadGroup;
        std::function<void()> refreshControls;
        // The form's "Simatic" button: the PLC application mode.
        std::function<void(int mode)> sendPlcMode;
    };

    explicit AdminConfiguration(Station station, Actions actions = {});
    // The form's calls, when they can only be given after construction.
    void SetActions(Actions a) { actions = std::move(a); }

    // Offered in emergency mode or when the database user may configure.
    bool Enabled() const;
    // The password prompt, then the form until it is saved or cancelled. False when access
    // was refused.
    bool Run();

private:
    void AfterSave(int previousInkjetType);

    Station s;
    Actions actions;
};
