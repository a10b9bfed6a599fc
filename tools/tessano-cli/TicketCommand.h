#pragma once
#include <QStringList>
#include <QTextStream>

// ticket render --state FILE --job JSON --out FILE.pdf [--app-nr N] [--app-type N]
//               [--station NAME] [--connection CODE] [--title TEXT] [--now yyyy-MM-ddTHH:mm:ss]
// Renders the pallet ticket of a state file's list with a job record to a PDF file. Needs a
// QGuiApplication (the offscreen platform will do).
int runTicketCommand(const QStringList& args, QTextStream& out, QTextStream& err);
