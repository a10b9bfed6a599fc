/*
 * Shows the job number, the date and the quarter hour of a batch request, and takes the typed
 * batch number on OK only when it has exactly kBatchLength characters. Any other length is
 * explained by invalidText() through the message callback, and the field is emptied for a new try.
 */
#include "BatchNumberDialog.h"

#include "ui_BatchNumberDialog.h"

namespace {
QString twoDigits(int value)
{
    // Pads to at least two decimal digits, e.g. 7 becomes "07"; a value with three digits stays
    // whole.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

BatchNumberDialog::BatchNumberDialog(const BatchRequest& request, MessageFn messageFn, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::BatchNumberDialog>())
    , message(std::move(messageFn))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->jobValueLabel->setText(QString::number(request.jobNumber));
    ui->dateValueLabel->setText(QStringLiteral("%1.%2.%3")
                                    .arg(twoDigits(request.day), twoDigits(request.month), twoDigits(request.year)));
    ui->quarterHourValueLabel->setText(QString::number(request.quarterHour));
    ui->batchLineEdit->setFocus();
}

BatchNumberDialog::~BatchNumberDialog() = default;

QString BatchNumberDialog::invalidText(const QString& typed)
{
    const qsizetype length = typed.size();
    // One pass over the placeholders: the typed text may hold a "%1" of its own.
    return QStringLiteral("Die Batchnummer: %1 scheint nicht gültig zu sein.\n%2(%3)")
        .arg(typed, length > kBatchLength ? QStringLiteral("Zu lang") : QStringLiteral("Zu kurz"),
             QString::number(length));
}

void BatchNumberDialog::accept()
{
    const QString typed = ui->batchLineEdit->text();
    // Only here does the dialog end with OK; any other length keeps it open, and an empty field
    // counts as too short (length 0).
    if (typed.size() == kBatchLength) {
        accepted = typed;
        QDialog::accept();
        return;
    }
    if (message)
        message(invalidText(typed), QStringLiteral("Batchnummer einlesen"), msgbox::Stop);
    ui->batchLineEdit->clear();
    ui->batchLineEdit->setFocus();
}
