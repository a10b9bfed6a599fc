/*
 * Ends a pallet and readies the station for the next job, switches the active stack, and toggles
 * stock-receipt mode. ChangePallet archives the intake list through ArchiveToBackup, then clears
 * counters, job data, queue, form fields and the inkjet, and saves the state files last. A failed
 * archive stops it before anything is cleared. SwitchAblage repoints state.intakeList between the
 * two stack lists, so later calls act on whichever stack is current.
 */
#include "PalletChange.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "JournalEvent.h"
#include "LabelPrinting.h"
#include "Latin1.h"
#include "LogCategories.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "StationView.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationComponents.h"
#include "StationTypes.h"

#include <cstring>
#include <type_traits>

namespace {

// Zeroes every byte of a record; the static_assert limits it to trivially copyable types, where
// memset bypasses no constructor or owning member.
template <class Record>
void zeroFill(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

} // namespace

PalletChange::PalletChange(const StationServices& services, StationView& v, LabelPrinting& l)
    : s(services), view(v), labels(l)
{
}

void PalletChange::ChangePallet(bool ask)
{
    // A label that is out counts its package before the stack is looked at.
    labels.FinishPending();
    CPrintList& list = *s.state.intakeList;
    // A list without job number or entries has nothing to archive, so the reset below runs with no
    // question and no journal entry.
    if (list.jobNumber != 0 && !list.entries.empty()) {
        // Asks only when `ask` is set and FindOpen(0) finds an entry; any answer but Yes returns
        // with nothing changed.
        if (ask && list.FindOpen(0) >= 0
            && s.ui.messageBox(QStringLiteral("Es gibt noch nicht gedruckte Packete!\nTrotzdem Palettenwechsel?"),
                             QStringLiteral("Palettenwechsel"), msgbox::Question | msgbox::YesNo)
                   != msgbox::IdYes)
            return;
        // Count and job are read first because ArchiveToBackup resets the list, and the journal
        // entry needs them afterwards.
        const int packages = list.CountPackages(false);
        const uint32_t job = list.jobNumber;
        // On a failed backup this returns before the reset, so the stack, counters and job data
        // all stay.
        if (!ArchiveToBackup())
            return;
        JournalEvent(lcPallet()).job(job).count(packages).info(QStringLiteral("Palettenwechsel"));
    }

    s.state.batchTyped = false;
    s.state.printedCount = 0;
    s.state.misreadCount = 0;
    list.machineNumber = 0;
    ClearJobData();

    // Only for the standard app type with an inkjet port: an M600 gets the empty record at once,
    // and resendLayout marks the layout for sending again.
    if (s.settings.AppType == static_cast<int>(AppType::Standard) && s.settings.InkJetPort != 0) {
        // The inkjet's text is cleared with the empty record.
        if (s.settings.InkjetType == static_cast<int>(InkjetType::M600))
            view.SendToInkjet(true);
        s.state.resendLayout = true;
    }
    s.machine.HaltMachine();

    // Also covers the path that skipped archiving because the list had no job or no entries.
    list.Reset();
    s.queue.clear();
    s.form.setSelected(Control::QueueView, -1);
    s.state.archiving = false;

    s.form.setText(Control::ArticleVariantEdit, QString());
    s.form.setText(Control::InfoText, QString());
    s.state.titleText.clear();
    s.state.barcodeText.clear();
    s.state.batchNumber.clear();
    s.presenter.ShowPrintedCount();
    s.form.setText(Control::BatchField, s.state.batchNumber);

    // The inkjet is initialised again only when labels.OnPalletChange returns false and an inkjet
    // is present.
    if (!labels.OnPalletChange() && s.state.inkjetPresent)
        view.InitInkjet();

    if (s.frame)
        s.frame->setWindowTitle(fromFixed(s.inkJetParams.machine.name));
    s.presenter.ShowMembers();
    // Saved after all clearing, so the state file holds the emptied stack and job.
    s.files.Save();
    s.state.sendJobToInkjet = true;
}

bool PalletChange::ArchiveToBackup()
{
    CPrintList& list = *s.state.intakeList;
    // On success `archiving` stays true; ChangePallet clears it after the reset.
    s.state.archiving = true;
    if (!s.files.Archive(list)) {
        // The operator has been told; the stack stays for another try.
        s.state.archiving = false;
        return false;
    }
    list.Reset();
    return true;
}

void PalletChange::ClearJobData()
{
    ProductionRecord& record = s.state.currentRecord;
    record.jobNumber = 0;
    record.plateFormat1 = 0;
    record.plateFormat2 = 0;
    record.reserved972 = 0;
    record.platesPerPackage = 0;
    s.presenter.ShowPlatesPerPackage(0);
    fixedtext::set(record.barcode.batch, {});
    // The batch set two lines above ends up zero anyway, since the whole barcode is zeroed here.
    zeroFill(s.state.jobRecord);
    zeroFill(record.barcode);
}

void PalletChange::SwitchAblage()
{
    const int appType = s.settings.AppType;
    // From stack 1, the switch to stack 2 needs Ableger2 and an app type other than Standard or
    // SemiAutomatic. Otherwise it stays on stack 1, but the printed count is still reset below.
    // From stack 2 it always goes back to stack 1.
    if (s.state.ablageIndex == 0) {
        if (s.settings.Ableger2 && appType != static_cast<int>(AppType::Standard)
            && appType != static_cast<int>(AppType::SemiAutomatic)) {
            s.state.intakeList = &s.state.stackList2;
            s.state.ablageIndex = 1;
            s.form.setCaption(Control::AblageButton, QStringLiteral("Ablage 2"));
        }
    } else {
        s.state.intakeList = &s.state.stackList1;
        s.state.ablageIndex = 0;
        s.form.setCaption(Control::AblageButton, QStringLiteral("Ablage 1"));
    }
    s.state.printedCount = 0;
    s.presenter.ShowPrintedCount();
}

void PalletChange::ToggleStockReceipt()
{
    const QString question = s.state.stockReceipt ? QStringLiteral("Soll auf normale Verpackung umgestellt werden?")
                                                : QStringLiteral("Soll auf Lagerzugang umgestellt werden?");
    // Any answer but Yes keeps the mode, and the button is refreshed either way.
    if (s.ui.messageBox(question, QStringLiteral("Lagerzugangsmodus"), msgbox::Question | msgbox::YesNo)
        == msgbox::IdYes)
        s.state.stockReceipt = !s.state.stockReceipt;
    ShowStockReceipt();
}

void PalletChange::ShowStockReceipt()
{
    s.form.setCaption(Control::StockReceiptButton,
                    s.state.stockReceipt ? QStringLiteral("Lagerzugang") : QStringLiteral("Nur VP"));
    s.form.setChecked(Control::StockReceiptButton, s.state.stockReceipt);
}
