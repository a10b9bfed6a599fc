#pragma once
// "Barcode eingeben": a package code typed by the operator or read by the dialog's own hand
// scanner. Only codes of 16 or 18 characters are taken; a typed code of another length
// sounds and the dialog stays, a scanned one is ignored.
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class HandEntryDialog;
}
class CScanners;

class HandEntryDialog : public QDialog {
    Q_OBJECT
public:
    // The hand scanner is opened on `handScannerPort` (0: none) when the dialog is first
    // shown and closed when it ends. `errorSound` rings when a typed code is refused.
    HandEntryDialog(CScanners& handScanner, int handScannerPort, std::function<void()> errorSound,
                    QWidget* parent = nullptr);
    ~HandEntryDialog() override;

    static bool isCodeLength(qsizetype length) { return length == 16 || length == 18; }

    // The accepted code; valid after the dialog ended with OK.
    QString barcode() const { return accepted; }

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openHandScanner();
    void closeHandScanner();
    void onScannerBarcode(const QString& text);

    std::unique_ptr<Ui::HandEntryDialog> ui;
    CScanners& handScanner;
    int handScannerPort;
    std::function<void()> errorSound;
    QString accepted;
    bool scannerOpened = false;
    bool shownOnce = false;
};
