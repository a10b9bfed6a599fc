#pragma once
// "&Konfiguration": behind the administrator password, the "Administratormaske" in a loop.
// The form edits the settings in memory. The buttons of its M600 page close it with a code
// whose operation runs here before the form opens again; "&Speichern" writes the settings
// and lets the main form catch up with what changed; "Ab&brechen" only refreshes the form.
class DatabaseConnection;
class M600Control;
class StationView;
struct StationServices;

class AdminConfiguration {
public:
    AdminConfiguration(const StationServices& services, StationView& view, const DatabaseConnection& database,
                       M600Control& m600);

    // Offered in emergency mode or when the database user may configure.
    bool Enabled() const;
    // The password prompt, then the form until it is saved or cancelled. False when access
    // was refused.
    bool Run();

private:
    void AfterSave(int previousInkjetType);

    const StationServices& s;
    StationView& view;
    const DatabaseConnection& database;
    M600Control& m600;
};
