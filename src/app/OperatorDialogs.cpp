/*
 * Fills the ProductionDialogs hooks with lambdas. Each lambda builds one production dialog over
 * the port's dialog owner, registers it with watchDialog for unattended closing and runs it
 * modally. Acceptance becomes a value and anything else becomes nullopt. The lambdas capture the
 * QtOperatorUi pointer, so it must outlive the hooks; runQuantity serves both the quantity hook
 * and the correction list's nested quantity prompt.
 */
#include "OperatorDialogs.h"

#include "BatchNumberDialog.h"
#include "CScanners.h"
#include "ConnectDialog.h"
#include "CorrectionListDialog.h"
#include "HandEntryDialog.h"
#include "IpSettingsDialog.h"
#include "QuantityDialog.h"

std::optional<int> OperatorDialogs::runQuantity(QtOperatorUi& ui, const QuantityRequest& request, QWidget* parent)
{
    QuantityDialog dialog(request, parent);
    ui.watchDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.quantity();
}

void OperatorDialogs::install(ProductionDialogs& dialogs, const Context& context)
{
    QtOperatorUi* ui = context.ui;
    // Without a port no hook is touched, so the caller's existing hooks stay in place.
    if (!ui)
        return;

    dialogs.handEntry = [ui, bind = context.bindHandScanner](const HandEntryRequest& request) -> std::optional<QString> {
        // The dialog's own scanner lives as long as the dialog, like a control placed on it.
        CScanners handScanner;
        // The scanner is bound only when a binder is given and the request names a port; with port
        // 0 the dialog gets an unbound scanner.
        if (bind && request.handScannerPort != 0)
            bind(handScanner);
        HandEntryDialog dialog(handScanner, request.handScannerPort, [ui] { ui->sound(msgbox::Exclamation); },
                               ui->dialogOwner());
        ui->watchDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.barcode();
    };

    dialogs.batchDialog = [ui](const BatchRequest& request) -> std::optional<QString> {
        BatchNumberDialog dialog(
            request,
            [ui](const QString& text, const QString& caption, int type) { ui->messageBox(text, caption, type); },
            ui->dialogOwner());
        ui->watchDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.batch();
    };

    dialogs.quantityDialog = [ui](const QuantityRequest& request) {
        return runQuantity(*ui, request, ui->dialogOwner());
    };

    dialogs.correctionList = [ui](const CorrectionRequest& request) -> std::optional<std::vector<CorrectionRow>> {
        // The nested quantity dialog must open over the correction dialog, but its lambda is built
        // before that dialog exists; self is filled right after construction and is read only
        // while exec runs.
        QWidget* self = nullptr;
        CorrectionListDialog dialog(
            request, [ui, &self](const QuantityRequest& quantity) { return runQuantity(*ui, quantity, self); },
            ui->dialogOwner());
        self = &dialog;
        ui->watchDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.rows();
    };

    dialogs.connectDialog = [ui]() -> std::optional<ConnectChoice> {
        ConnectDialog dialog(ui->dialogOwner());
        ui->watchDialog(dialog);
        // What exec returns is ignored: choice() alone decides what comes back.
        dialog.exec();
        return dialog.choice();
    };

    dialogs.ipSettings = [ui](const IpSettings& current) -> std::optional<IpSettings> {
        IpSettingsDialog dialog(current, ui->dialogOwner());
        ui->watchDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.settings();
    };
}
