#pragma once
#include <QStringList>

// True when the command draws (ticket rendering needs a QGuiApplication).
bool cliNeedsGui(const QStringList& args);
// Runs one tessano-cli command; returns the process exit code.
int runTessanoCli(const QStringList& args);
