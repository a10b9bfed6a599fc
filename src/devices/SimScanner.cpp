/*
 * Simulates the scanner. Opening and closing are logged and set the open flag, which turns on only
 * when the set open result is 0.
 */
#include "SimScanner.h"

SimScanner::SimScanner(QObject* parent) : ScannerComponent(parent) {}

int16_t SimScanner::OpenScanner(int16_t port, int16_t mode)
{
    calls.add(ScannerOp::OpenScanner, "OpenScanner", {port, mode});
    open = openResult == 0;
    return openResult;
}

void SimScanner::CloseScanner()
{
    calls.add(ScannerOp::CloseScanner, "CloseScanner");
    open = false;
}

QString SimScanner::AboutBox() const
{
    return QStringLiteral("Scanner (Simulation)\nTessano-Gerätekomponente");
}

// While closed, nothing is emitted and false tells the test the package went unseen.
bool SimScanner::present(const QString& code)
{
    if (!open)
        return false;
    emit BarcodeRead(code, 0);
    return true;
}

bool SimScanner::presentNoRead()
{
    if (!open)
        return false;
    emit Misread(1);
    return true;
}
