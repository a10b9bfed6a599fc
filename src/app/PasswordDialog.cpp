/*
 * Shows the prompt with a key icon and a password field. OK goes through the overridden accept,
 * which runs the check on the entry before closing.
 */
#include "PasswordDialog.h"

#include "ui_PasswordDialog.h"

#include <QStyle>

PasswordDialog::PasswordDialog(const QString& prompt, CheckFn check, std::function<void()> errorSound,
                               QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PasswordDialog>())
    , check(std::move(check))
    , errorSound(std::move(errorSound))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QIcon key = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                       style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ui->pictureLabel->setPixmap(key.pixmap(32, 32));
    ui->promptLabel->setText(prompt);
    ui->passwordLineEdit->setFocus();
    connect(ui->okPushButton, &QPushButton::clicked, this, &PasswordDialog::accept);
}

PasswordDialog::~PasswordDialog() = default;

void PasswordDialog::accept()
{
    // With no check function nothing is ever accepted. A failed check plays errorSound if one was
    // given and returns focus to the field, leaving the dialog open.
    if (check && check(ui->passwordLineEdit->text())) {
        QDialog::accept();
        return;
    }
    if (errorSound)
        errorSound();
    ui->passwordLineEdit->setFocus();
}
