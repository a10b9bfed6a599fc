#include "QuantityDialog.h"

#include "ui_QuantityDialog.h"

#include <QLineEdit>

#include <algorithm>

QuantityDialog::QuantityDialog(const QuantityRequest& request, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QuantityDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->barcodeLineEdit->setText(request.codeText);
    // A count beyond the usual range must not change by merely pressing OK.
    ui->quantitySpinBox->setRange(0, std::max(kMaxCount, request.packageCount));
    ui->quantitySpinBox->setValue(request.packageCount);
    // Typing replaces the old count at once.
    ui->quantitySpinBox->setFocus();
    ui->quantitySpinBox->selectAll();
}

QuantityDialog::~QuantityDialog() = default;

int QuantityDialog::quantity() const
{
    return ui->quantitySpinBox->value();
}
