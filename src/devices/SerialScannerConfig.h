#pragma once
// Line settings of the serial scanner; 9600 8N1 and "NOREAD" unless configured.
#include <QString>

struct SerialScannerConfig {
    int baudRate = 9600;
    int dataBits = 8;        // 5..8
    char parity = 'N';       // 'N', 'E', 'O'
    int stopBits = 1;        // 1 or 2
    QString noReadText = QStringLiteral("NOREAD");
    int maxCodeLength = 64;  // longer lines are no-reads (1..1024)
};
