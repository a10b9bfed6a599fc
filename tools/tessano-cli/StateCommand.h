#pragma once
#include <QStringList>
#include <QTextStream>

// state show FILE | state check FILE | state demo FILE (writes a pallet in progress)
int runStateCommand(const QStringList& args, QTextStream& out, QTextStream& err);
