#pragma once
// The guard of the protected functions: an empty password grants access without a
// prompt; otherwise the operator's prompt decides.
#include <QString>

#include <string>

class OperatorUi;

class PasswordCheck {
public:
    static QString AdminPrompt();      // the configuration command
    static QString EmergencyPrompt();  // the emergency login

    // `stored` is the password as the settings hold it (hash or legacy plain text).
    static bool Run(OperatorUi& ui, const QString& prompt, const std::string& stored);
};
