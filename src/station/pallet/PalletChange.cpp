#include "PalletChange.h"

#include "CSettings.h"
#include "CTessanoDoc.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "PackageQueue.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationComponents.h"
#include "StationTypes.h"

#include <cstring>
#include <type_traits>

namespace {

template <class Record>
void zeroFill(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

} // namespace

PalletChange::PalletChange(ProductionState& s, const CSettings& cfg, const InkJetParams& p, FormModel& f,
                           OperatorUi& u, FramePort* fr, CTessanoDoc& d, StationComponents& c, MachineControl& m,
                           QueueModel& q, PackageQueue& pq, FormPresenter& fp, ProductionActions a)
    : state(s), settings(cfg), params(p), form(f), ui(u), frame(fr), doc(d), components(c), machine(m), queue(q),
      packages(pq), presenter(fp), actions(std::move(a))
{
}

void PalletChange::ChangePallet(bool ask)
{
    CPrintList& list = *state.intakeList;
    if (list.jobNumber != 0 && !list.entries.empty()) {
        if (ask && list.FindOpen(0) >= 0
            && ui.messageBox(QStringLiteral("Es gibt noch nicht gedruckte Packete!\nTrotzdem Palettenwechsel?"),
                             QStringLiteral("Palettenwechsel"), msgbox::Question | msgbox::YesNo)
                   != msgbox::IdYes)
            return;
        if (!ArchiveToBackup())
            return;
    }

    state.batchTyped = false;
    state.printedCount = 0;
    state.misreadCount = 0;
    list.machineNumber = 0;
    ClearJobData();

    if (settings.AppType == static_cast<int>(AppType::Standard) && settings.InkJetPort != 0) {
        // The inkjet's text is cleared with the empty record.
        if (settings.InkjetType == static_cast<int>(InkjetType::M600))
            actions.sendToInkjet(true);
        state.resendLayout = true;
    }
    machine.HaltMachine();

    list.Reset();
    queue.clear();
    form.setSelected(Control::QueueView, -1);
    state.archiving = false;

    form.setText(Control::ArticleVariantEdit, QString());
    form.setText(Control::InfoText, QString());
    state.titleText.clear();
    state.barcodeText.clear();
    state.batchNumber.clear();
    presenter.ShowPrintedCount();
    form.setText(Control::BatchField, state.batchNumber);

    if (state.labelPrinterPresent)
        components.labelPrinter.PalletChange();
    else if (state.inkjetPresent)
        actions.initInkjet();

    if (frame)
        frame->setWindowTitle(fromFixed(params.machine.name));
    presenter.ShowMembers();
    packages.SaveState();
    state.sendJobToInkjet = true;
}

bool PalletChange::ArchiveToBackup()
{
    CPrintList& list = *state.intakeList;
    state.archiving = true;
    state.lastPrintedList.Reset();
    state.lastPrintedList.CopyFrom(list);
    if (!doc.Save(state.backupPath, &state.lastPrintedList)) {
        // The document has told the operator; the stack stays for another try.
        state.archiving = false;
        return false;
    }
    list.Reset();
    return true;
}

void PalletChange::ClearJobData()
{
    ProductionRecord& record = state.currentRecord;
    record.jobNumber = 0;
    record.plateFormat1 = 0;
    record.plateFormat2 = 0;
    record.reserved972 = 0;
    record.platesPerPackage = 0;
    form.setText(Control::PackUnitEdit, QString::number(0));
    fixedtext::set(record.barcode.batch, {});
    zeroFill(state.jobRecord);
    zeroFill(record.barcode);
}

void PalletChange::SwitchAblage()
{
    const int appType = settings.AppType;
    if (state.ablageIndex == 0) {
        if (settings.Ableger2 && appType != static_cast<int>(AppType::Standard)
            && appType != static_cast<int>(AppType::SemiAutomatic)) {
            state.intakeList = &state.stackList2;
            state.ablageIndex = 1;
            form.setCaption(Control::AblageButton, QStringLiteral("Ablage 2"));
        }
    } else {
        state.intakeList = &state.stackList1;
        state.ablageIndex = 0;
        form.setCaption(Control::AblageButton, QStringLiteral("Ablage 1"));
    }
    state.printedCount = 0;
    presenter.ShowPrintedCount();
}

void PalletChange::ToggleStockReceipt()
{
    const QString question = state.stockReceipt ? QStringLiteral("Soll auf normale Verpackung umgestellt werden?")
                                                : QStringLiteral("Soll auf Lagerzugang umgestellt werden?");
    if (ui.messageBox(question, QStringLiteral("Lagerzugangsmodus"), msgbox::Question | msgbox::YesNo)
        == msgbox::IdYes)
        state.stockReceipt = !state.stockReceipt;
    ShowStockReceipt();
}

void PalletChange::ShowStockReceipt()
{
    form.setCaption(Control::StockReceiptButton,
                    state.stockReceipt ? QStringLiteral("Lagerzugang") : QStringLiteral("Nur VP"));
    form.setChecked(Control::StockReceiptButton, state.stockReceipt);
}
