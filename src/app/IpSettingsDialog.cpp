/*
 * Edits the remote database address as four spin boxes, plus the names of the default and backup
 * databases. settings() returns the settings the dialog was opened with, with those three fields
 * replaced from the widgets. The port field only shows kServerPort and is never read back.
 */
#include "IpSettingsDialog.h"

#include "ui_IpSettingsDialog.h"

#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The four numbers of a dotted address; zeros when the text is none.
std::array<int, 4> addressNumbers(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    std::array<int, 4> numbers{};
    if (parts.size() != 4)
        return {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = parts.at(i).toInt(&ok);
        if (!ok || n < 0 || n > 255 || parts.at(i).isEmpty())
            return {};
        numbers[static_cast<std::size_t>(i)] = n;
    }
    return numbers;
}

} // namespace

IpSettingsDialog::IpSettingsDialog(const IpSettings& current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::IpSettingsDialog>()), original(current)
{
    ui->setupUi(this);
    const std::array<int, 4> numbers = addressNumbers(current.remoteIp);
    const std::array<QSpinBox*, 4> parts = addressParts();
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i]->setValue(numbers[i]);
    ui->portLineEdit->setText(QString::number(kServerPort));

    // Names may use letters, digits and underscore, up to 31 characters, and may be empty; one
    // validator serves both fields.
    auto* names = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]{0,31}")), this);
    ui->defaultDbLineEdit->setValidator(names);
    ui->backupDbLineEdit->setValidator(names);
    ui->defaultDbLineEdit->setText(current.defaultDb);
    ui->backupDbLineEdit->setText(current.backupDb);

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setDefault(true);
    ui->ipPart1SpinBox->setFocus();
}

IpSettingsDialog::~IpSettingsDialog() = default;

std::array<QSpinBox*, 4> IpSettingsDialog::addressParts() const
{
    return {ui->ipPart1SpinBox, ui->ipPart2SpinBox, ui->ipPart3SpinBox, ui->ipPart4SpinBox};
}

IpSettings IpSettingsDialog::settings() const
{
    // Starting from the original keeps every field the dialog does not edit.
    IpSettings s = original;
    QStringList parts;
    for (const QSpinBox* part : addressParts())
        parts << QString::number(part->value());
    // The address is always rebuilt from the spin boxes, so an original that addressNumbers()
    // could not read is replaced by the boxes' values.
    s.remoteIp = parts.join(QLatin1Char('.'));
    s.defaultDb = ui->defaultDbLineEdit->text();
    s.backupDb = ui->backupDbLineEdit->text();
    return s;
}
