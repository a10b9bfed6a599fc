#pragma once
// "&Konfiguration": the administrator's access to the station's settings, behind the
// administrator password.
class DatabaseConnection;
struct StationServices;

class AdminConfiguration {
public:
    AdminConfiguration(const StationServices& services, const DatabaseConnection& database);

    // Offered in emergency mode or when the database user may configure.
    bool Enabled() const;
    // The password prompt; true when access was granted.
    bool Run();

private:
    const StationServices& s;
    const DatabaseConnection& database;
};
