#pragma once
#include <QStringList>
#include <QTextStream>

// db init | db demo | db import-jobs DATEI.csv | db pallets
//   [--backend sqlite|postgres] [--name NAME] [--data-dir ORDNER]
// args are the words after "db". Returns the exit code: 0 done, 1 failed, 2 wrong call.
int runDbCommand(const QStringList& args, QTextStream& out, QTextStream& err);
