/*
 * Supplies the two prompt texts and checks a stored password by handing a non-empty one to the
 * operator's prompt.
 */
#include "PasswordCheck.h"

#include "OperatorUi.h"
#include "StoredPassword.h"

QString PasswordCheck::AdminPrompt()
{
    return QStringLiteral("Administrator Paßwort");
}

QString PasswordCheck::EmergencyPrompt()
{
    return QStringLiteral("Notfall Paßwort");
}

bool PasswordCheck::Run(OperatorUi& ui, const QString& prompt, const std::string& stored)
{
    // The stored text is wrapped first, so that an empty password is recognised in either stored
    // form.
    const StoredPassword expected(stored);
    if (expected.isEmpty())
        return true;
    return ui.passwordPrompt(prompt, expected);
}
