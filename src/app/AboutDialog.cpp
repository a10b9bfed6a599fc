#include "AboutDialog.h"

#include "AppIcon.h"
#include "VersionInfo.h"
#include "ui_AboutDialog.h"

AboutDialog::AboutDialog(const VersionInfo& version, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    ui->iconLabel->setPixmap(tessanoIconPixmap(48));
    // With no product version, the form's own version text and title stay.
    if (!version.productVersion.isEmpty()) {
        ui->versionLabel->setText(version.headline());
        setWindowTitle(version.aboutTitle());
    }
    ui->copyrightLabel->setText(version.legalCopyright);
    ui->commentsPlainTextEdit->setPlainText(version.commentLines());
}

AboutDialog::~AboutDialog() = default;
