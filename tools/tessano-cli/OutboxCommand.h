#pragma once
#include <QStringList>
#include <QTextStream>

// tessano-cli outbox list|show N [--state FILE | --config FILE]: the finished pallets that wait
// in the outbox beside a state file for the production database.
int runOutboxCommand(const QStringList& args, QTextStream& out, QTextStream& err);
