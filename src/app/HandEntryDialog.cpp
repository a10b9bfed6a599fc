/*
 * Runs the code-entry dialog. It shows the hand-scanner port, opens that scanner the first time it
 * appears, and puts each read code into the line edit before pressing OK. Typed and scanned codes
 * thus both pass the length check in accept(). The scanner is released in done() and again, with
 * no effect, in the destructor.
 */
#include "HandEntryDialog.h"

#include "CScanners.h"

#include "ui_HandEntryDialog.h"

namespace {
// The dialog's scanner reads one code per trigger.
constexpr int16_t kHandScannerMode = 2;
} // namespace

HandEntryDialog::HandEntryDialog(CScanners& scanner, int port, std::function<void()> sound, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HandEntryDialog>())
    , handScanner(scanner)
    , handScannerPort(port)
    , errorSound(std::move(sound))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->handScannerLabel->setText(port != 0 ? QStringLiteral("Handscanner: Port %1").arg(port)
                                            : QStringLiteral("Kein Handscanner"));
    ui->barcodeLineEdit->setFocus();
    // The second argument of the read is dropped; every code this scanner object reports goes to
    // onScannerBarcode().
    connect(&handScanner, &CScanners::BarcodeRead, this,
            [this](const QString& text, int16_t) { onScannerBarcode(text); });
}

HandEntryDialog::~HandEntryDialog()
{
    closeHandScanner();
}

void HandEntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the dialog again later does not reopen the port.
    if (shownOnce)
        return;
    shownOnce = true;
    openHandScanner();
}

void HandEntryDialog::openHandScanner()
{
    if (handScannerPort == 0)
        return;
    // A return of 0 counts as success; otherwise the label tells the operator the port is not
    // ready, and codes can still be typed.
    const bool ok = handScanner.OpenScanner(static_cast<int16_t>(handScannerPort), kHandScannerMode) == 0;
    scannerOpened = ok;
    if (!ok)
        ui->handScannerLabel->setText(QStringLiteral("Handscanner an Port %1 nicht bereit").arg(handScannerPort));
}

void HandEntryDialog::closeHandScanner()
{
    if (!scannerOpened)
        return;
    // The flag is cleared first, so the later close from the destructor after done() does nothing.
    scannerOpened = false;
    handScanner.CloseScanner();
}

void HandEntryDialog::onScannerBarcode(const QString& text)
{
    // A code that arrives while the dialog is hidden, or whose length is not 16 or 18, is dropped
    // without sound.
    if (!isVisible() || !isCodeLength(text.size()))
        return;
    ui->barcodeLineEdit->setText(text);
    // Pressing OK sends the scanned code through accept(), the same path as a typed one.
    ui->okPushButton->click();
}

void HandEntryDialog::accept()
{
    const QString text = ui->barcodeLineEdit->text();
    if (!isCodeLength(text.size())) {
        if (errorSound)
            errorSound();
        ui->barcodeLineEdit->setFocus();
        return;
    }
    accepted = text;
    QDialog::accept();
}

// The port is released however the dialog ends, so the line scanner can have it again.
void HandEntryDialog::done(int result)
{
    closeHandScanner();
    QDialog::done(result);
}
