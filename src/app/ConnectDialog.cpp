/*
 * Maps each way of closing the dialog onto a ConnectChoice. OK picks Standard or Backup from the
 * combo box, the other two buttons give Retry or Emergency, and reject() gives Retry. Every path
 * ends in finish(), which stores the answer for choice() and ends exec() with the choice's integer
 * value.
 */
#include "ConnectDialog.h"

#include "ui_ConnectDialog.h"

ConnectDialog::ConnectDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ConnectDialog>())
{
    ui->setupUi(this);
    // A title bar without system menu or close button: the operator has to choose.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->databaseComboBox->setCurrentIndex(0);
    ui->databaseComboBox->setFocus();
    connect(ui->okPushButton, &QPushButton::clicked, this, &ConnectDialog::accept);
    connect(ui->retryPushButton, &QPushButton::clicked, this, [this] { finish(ConnectChoice::Retry); });
    connect(ui->emergencyPushButton, &QPushButton::clicked, this, [this] { finish(ConnectChoice::Emergency); });
}

ConnectDialog::~ConnectDialog() = default;

void ConnectDialog::accept()
{
    // Combo box index 0 means the standard database; any other index means Backup.
    finish(ui->databaseComboBox->currentIndex() == 0 ? ConnectChoice::Standard : ConnectChoice::Backup);
}

void ConnectDialog::reject()
{
    finish(ConnectChoice::Retry);
}

void ConnectDialog::finish(ConnectChoice choice)
{
    answer = choice;
    done(static_cast<int>(choice));
}
