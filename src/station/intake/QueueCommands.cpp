/*
 * Handles the commands that take packages out of the queue, plus the operator's packing fields. A
 * marked package loses its queue row unless KeepsMarkedRows holds, then goes through CountDone.
 * CountDone marks the list entry, raises the printed count and saves. It then gives the inkjet the
 * next open entry, or flags that the next barcode must send the job. Deletions ask the operator
 * first and save at once. The pack unit, delay and text reload push their values to the M600, the
 * PLC or the inkjet setup.
 */
#include "QueueCommands.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "OperatorUi.h"
#include "BarcodeIntake.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "StationView.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <algorithm>
#include <climits>

namespace {

// Number fields take digits only; anything else reads as 0.
int fieldValue(const QString& text)
{
    // Surrounding spaces are dropped first: " 42 " gives 42, while "4a" or an empty text gives 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int16_t toShort(int value)
{
    // Values outside the int16_t range are clamped rather than wrapped: 40000 becomes 32767.
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

QueueCommands::QueueCommands(const StationServices& services, StationView& v, BarcodeIntake& barcodes)
    : s(services), view(v), intake(barcodes)
{
}

bool QueueCommands::KeepsMarkedRows() const
{
    // Direct packing from the PLC shows the last marked packages at the top of the queue.
    return s.settings.AppType == static_cast<int>(AppType::DirectPacking) && !s.settings.InputFromScanner
           && s.queue.count() <= s.settings.SichtbarePakete;
}

void QueueCommands::OnPackageDone()
{
    CPrintList& list = *s.state.intakeList;
    // When CountPackages(false) finds no package, a stray signal changes nothing.
    if (list.CountPackages(false) == 0)
        return;
    int sequenceNo = 0;
    // With an empty queue, or with rows kept, sequenceNo stays 0 and is passed to CountDone as
    // such.
    if (s.queue.count() > 0 && !KeepsMarkedRows()) {
        sequenceNo = s.queue.sequenceAt(0);
        s.queue.removeAt(0);
        s.form.setSelected(Control::QueueView, -1);
    }
    CountDone(sequenceNo);
}

void QueueCommands::OnPackageDone(int sequenceNo)
{
    CPrintList& list = *s.state.intakeList;
    // Sequence 0 counts as no package and returns at once, as does an entry already done.
    const int entry = sequenceNo != 0 ? list.FindBySequence(sequenceNo) : -1;
    if (entry < 0 || list.entries[static_cast<std::size_t>(entry)].done)
        return;
    if (!KeepsMarkedRows()) {
        if (const int row = s.queue.findSequence(sequenceNo); row >= 0) {
            s.queue.removeAt(row);
            s.form.setSelected(Control::QueueView, -1);
        }
    }
    CountDone(sequenceNo);
}

void QueueCommands::CountDone(int sequenceNo)
{
    CPrintList& list = *s.state.intakeList;
    list.MarkNextDone(sequenceNo);
    // The count stops at INT_MAX instead of overflowing.
    if (s.state.printedCount < INT_MAX)
        ++s.state.printedCount;
    s.presenter.ShowPrintedCount();
    // Saved before the inkjet is told, so the mark is on disk whatever the transfer does.
    s.files.Save();

    if (!s.state.inkjetPresent)
        return;
    // FindOpen(0) looks for an open entry; when there is none the job record stays as it is, and
    // sendJobToInkjet makes the next accepted barcode send it.
    const int next = list.FindOpen(0);
    if (next < 0) {
        s.state.sendJobToInkjet = true;  // the next accepted barcode sends the job data
        return;
    }
    s.state.jobRecord.barcode = list.entries[static_cast<std::size_t>(next)];
    view.SendToInkjet(false);
    s.state.sendJobToInkjet = false;
}

CommandState QueueCommands::DeleteMarkedState() const
{
    const bool queueFocused = s.form.focused() == Control::QueueView;
    const bool rowSelected = s.form.state(Control::QueueView).selected >= 0;
    // The command is enabled whenever another control has the focus, since Del then belongs to
    // that control; in the queue it needs a selected row.
    return CommandState{!queueFocused || rowSelected, QString::fromUtf8(findCommand(CommandId::DeleteMarked)->text)};
}

void QueueCommands::DeleteMarked()
{
    // In any other control Del is that control's own key; the form passes it there.
    if (s.form.focused() != Control::QueueView)
        return;
    const int row = s.form.state(Control::QueueView).selected;
    if (row < 0 || row >= s.queue.count())
        return;
    if (s.ui.messageBox(QStringLiteral("Aktuellen Artikel aus der Warteschlange löschen?"),
                      QStringLiteral("Eintrag löschen?"), msgbox::Question | msgbox::YesNo)
        != msgbox::IdYes)
        return;
    // The queue may have moved on while the question was open: the row is found again.
    const int sequenceNo = s.queue.sequenceAt(row);
    const int at = s.queue.findSequence(sequenceNo);
    if (at < 0)
        return;
    s.queue.removeAt(at);
    s.form.setSelected(Control::QueueView, -1);
    s.state.intakeList->RemoveEntry(at, sequenceNo);
    s.files.Save();
}

CommandState QueueCommands::DeleteLastPrintedState() const
{
    return CommandState{s.state.printedCount != 0,
                        QString::fromUtf8(findCommand(CommandId::DeleteLastPrinted)->text)};
}

void QueueCommands::DeleteLastPrinted()
{
    if (s.state.printedCount == 0)
        return;
    if (s.ui.messageBox(QStringLiteral("Soll das zuletzt bedruckte Packet aus der Liste gelöscht werden?"),
                      QStringLiteral("Tessano"), msgbox::Question | msgbox::YesNo)
        != msgbox::IdYes)
        return;
    // If RemoveLastDone(1) fails, error 11 is reported and the count stays unchanged.
    if (!s.state.intakeList->RemoveLastDone(1)) {
        view.ReportError(11);
        return;
    }
    // printedCount was checked to be non-zero above, so it cannot drop below 0.
    --s.state.printedCount;
    s.presenter.ShowPrintedCount();
    // On disk at once: after a crash the taken-back package must not count again.
    s.files.Save();
}

void QueueCommands::SimulatePackage()
{
    // From the PLC the test key is the PLC's: PlcJobIntake::SimulatePackage.
    if (s.settings.InputFromScanner)
        intake.OnScannerMisread(1);
}

void QueueCommands::OnPackUnitEdited(const QString& text)
{
    if (s.settings.InputFromScanner) {
        const int value = fieldValue(text);
        // While typing, only values above 9 are taken, so a partial number such as "1" on the way
        // to "120" does not reach the record or the PLC.
        if (value > 9) {
            s.state.currentRecord.platesPerPackage = value;
            if (s.state.plcMode)
                s.components.plc.SetPiecesPerPackage(toShort(value));
        }
    }
    // In PLC mode the PLC is told the input source on every edit, whether or not the station is
    // scanner-fed.
    if (s.state.plcMode)
        s.components.plc.SetScannerInput(s.settings.InputFromScanner);
}

void QueueCommands::OnPackUnitLeft()
{
    if (!s.settings.InputFromScanner || s.state.initializing)
        return;
    const int typed = fieldValue(s.form.state(Control::PackUnitEdit).text);
    int value = typed;
    // On leave the value is clamped: 200 becomes 150 and 5 becomes 0; any change is signalled with
    // the stop sound and written back into the field.
    if (value > kMaxPlates)
        value = kMaxPlates;
    else if (value < kMinPlates)
        value = 0;
    if (value != typed) {
        s.ui.sound(msgbox::Stop);
        s.form.setText(Control::PackUnitEdit, QString::number(value));
    }
    s.state.currentRecord.platesPerPackage = value;
    if (s.settings.InkjetType == static_cast<int>(InkjetType::M600))
        s.components.m600.SetPiecesPerPackage(toShort(value));
    CPrintList& list = *s.state.intakeList;
    // The state file is written only when the list's value actually changes.
    if (value != list.GetPlatesPerPackage()) {
        list.SetPlatesPerPackage(value);
        s.files.Save();
    }
}

void QueueCommands::OnDelaySelected(int index)
{
    const QStringList& items = s.form.state(Control::DelayList).items;
    // Each item is read as a number; an item that is no number, or is 0, changes nothing.
    if (index < 0 || index >= items.size())
        return;
    const int delay = fieldValue(items.at(index));
    if (delay == 0)
        return;
    s.inkJetParams.PrintDelay = delay;
    if (s.settings.InkjetType == static_cast<int>(InkjetType::M600))
        s.components.m600.SetPrintDelay(delay);
    view.InitInkjet();
    // resendLayout makes the next SendToInkjet transfer the data even for an unchanged package.
    s.state.resendLayout = true;
}

void QueueCommands::ReloadSupplementTexts()
{
    // When the reload fails the form stays as it was; otherwise the controls are refreshed and the
    // M600 initialisation timer starts in 4 seconds.
    if (!s.components.database.ReloadStationTexts(s.inkJetParams.machine))
        return;
    view.RefreshControls();
    s.timers.start(formtimer::M600Init, kM600InitDelayMs);
}
