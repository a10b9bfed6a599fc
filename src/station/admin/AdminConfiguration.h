#pragma once
// "&Konfiguration": the administrator's access to the station's settings, behind the
// administrator password.
class CSettings;
class DatabaseConnection;
class OperatorUi;

class AdminConfiguration {
public:
    AdminConfiguration(const CSettings& settings, OperatorUi& ui, const DatabaseConnection& database,
                       const bool& emergencyMode);

    // Offered in emergency mode or when the database user may configure.
    bool Enabled() const;
    // The password prompt; true when access was granted.
    bool Run();

private:
    const CSettings& settings;
    OperatorUi& ui;
    const DatabaseConnection& database;
    const bool& emergencyMode;
};
