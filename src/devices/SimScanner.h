#pragma once
// Simulated scanner. Reads only while opened, like a real one. Tests raise notifications
// by emitting the interface's signals or through present()/presentNoRead().
#include "CallLog.h"
#include "ScannerComponent.h"

class SimScanner final : public ScannerComponent {
    Q_OBJECT
public:
    explicit SimScanner(QObject* parent = nullptr);

    int16_t OpenScanner(int16_t port, int16_t mode) override;
    void CloseScanner() override;
    QString AboutBox() const override;

    // A package passes the scanner: BarcodeRead (or Misread with flag 1) when open.
    // Returns whether the scanner was open to see it.
    bool present(const QString& code);
    bool presentNoRead();

    bool isOpen() const { return open; }
    void setOpenResult(int16_t result) { openResult = result; }
    const CallLog& log() const { return calls; }

private:
    CallLog calls;
    int16_t openResult = 0;
    bool open = false;
};
