#pragma once
#include <QStringList>
#include <QTextStream>

// barcode parse TEXT | barcode make --year .. --month .. --day .. --quarter-hour ..
//                      --machine .. --code-digit .. --job .. [--kind 1|3]
int runBarcodeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
