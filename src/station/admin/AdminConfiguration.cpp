#include "AdminConfiguration.h"

#include "CSettings.h"
#include "DatabaseConnection.h"
#include "PasswordCheck.h"

AdminConfiguration::AdminConfiguration(const CSettings& s, OperatorUi& u, const DatabaseConnection& db,
                                       const bool& emergency)
    : settings(s), ui(u), database(db), emergencyMode(emergency)
{
}

bool AdminConfiguration::Enabled() const
{
    return emergencyMode || database.MayConfigure();
}

bool AdminConfiguration::Run()
{
    return PasswordCheck::Run(ui, PasswordCheck::AdminPrompt(), settings.AdminPassword);
}
