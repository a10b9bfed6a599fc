#include "AdminConfiguration.h"

#include "CSettings.h"
#include "DatabaseConnection.h"
#include "PasswordCheck.h"
#include "StationServices.h"

AdminConfiguration::AdminConfiguration(const StationServices& services, const DatabaseConnection& db)
    : s(services), database(db)
{
}

bool AdminConfiguration::Enabled() const
{
    return s.emergencyMode || database.MayConfigure();
}

bool AdminConfiguration::Run()
{
    return PasswordCheck::Run(s.ui, PasswordCheck::AdminPrompt(), s.settings.AdminPassword);
}
