#pragma once
// The name of the account the station runs under, as the central server is told it.
#include <QString>

class AccountName {
public:
    // The login name of the process's real user from the account database (not $USER,
    // which anyone can set). Empty when it cannot be found or is longer than maxLength.
    static QString current(int maxLength = 63);
};
