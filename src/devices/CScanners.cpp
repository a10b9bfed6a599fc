/*
 * Forwards scanner calls to the bound implementation; unbound, OpenScanner returns -1 and
 * CloseScanner is skipped.
 */
#include "CScanners.h"

CScanners::CScanners(QObject* parent) : ComponentProxy(parent) {}

int16_t CScanners::OpenScanner(int16_t port, int16_t mode)
{
    return forward(kAbsent, [&](ScannerComponent& c) { return c.OpenScanner(port, mode); });
}

void CScanners::CloseScanner()
{
    forward([](ScannerComponent& c) { c.CloseScanner(); });
}
