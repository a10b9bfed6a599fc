#pragma once
#include <QStringList>
#include <QTextStream>

// settings show [--config FILE]: loads the settings as the station does at start (missing
// keys are written to the file) and prints every effective value as JSON. Passwords show
// only as "set" or "empty".
int runSettingsCommand(const QStringList& args, QTextStream& out, QTextStream& err);
