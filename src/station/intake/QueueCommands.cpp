#include "QueueCommands.h"

#include "CSettings.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "OperatorUi.h"
#include "PackageQueue.h"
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
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int16_t toShort(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

QueueCommands::QueueCommands(ProductionState& s, const CSettings& cfg, InkJetParams& p, FormModel& f, OperatorUi& u,
                             TimerPort& t, StationComponents& c, QueueModel& q, PackageQueue& pq, FormPresenter& fp,
                             ProductionActions a, MisreadFn m)
    : state(s), settings(cfg), params(p), form(f), ui(u), timers(t), components(c), queue(q), packages(pq),
      presenter(fp), actions(std::move(a)), misread(std::move(m))
{
}

bool QueueCommands::KeepsMarkedRows() const
{
    // Direct packing from the PLC shows the last marked packages at the top of the queue.
    return settings.AppType == static_cast<int>(AppType::DirectPacking) && !settings.InputFromScanner
           && queue.count() <= settings.SichtbarePakete;
}

void QueueCommands::OnPackageDone()
{
    CPrintList& list = *state.intakeList;
    if (list.CountPackages(false) == 0)
        return;
    int sequenceNo = 0;
    if (queue.count() > 0 && !KeepsMarkedRows()) {
        sequenceNo = queue.sequenceAt(0);
        queue.removeAt(0);
        form.setSelected(Control::QueueView, -1);
    }
    list.MarkNextDone(sequenceNo);
    if (state.printedCount < INT_MAX)
        ++state.printedCount;
    presenter.ShowPrintedCount();
    packages.SaveState();

    if (!state.inkjetPresent)
        return;
    const int next = list.FindOpen(0);
    if (next < 0) {
        state.sendJobToInkjet = true;  // the next accepted barcode sends the job data
        return;
    }
    state.jobRecord.barcode = list.entries[static_cast<std::size_t>(next)];
    actions.sendToInkjet(false);
    state.sendJobToInkjet = false;
}

CommandState QueueCommands::DeleteMarkedState() const
{
    const bool queueFocused = form.focused() == Control::QueueView;
    const bool rowSelected = form.state(Control::QueueView).selected >= 0;
    return CommandState{!queueFocused || rowSelected, QString::fromUtf8(findCommand(CommandId::DeleteMarked)->text)};
}

void QueueCommands::DeleteMarked()
{
    // In any other control Del is that control's own key; the form passes it there.
    if (form.focused() != Control::QueueView)
        return;
    const int row = form.state(Control::QueueView).selected;
    if (row < 0 || row >= queue.count())
        return;
    if (ui.messageBox(QStringLiteral("Aktuellen Artikel aus der Warteschlange löschen?"),
                      QStringLiteral("Eintrag löschen?"), msgbox::Question | msgbox::YesNo)
        != msgbox::IdYes)
        return;
    // The queue may have moved on while the question was open: the row is found again.
    const int sequenceNo = queue.sequenceAt(row);
    const int at = queue.findSequence(sequenceNo);
    if (at < 0)
        return;
    queue.removeAt(at);
    form.setSelected(Control::QueueView, -1);
    state.intakeList->RemoveEntry(at, sequenceNo);
    packages.SaveState();
}

CommandState QueueCommands::DeleteLastPrintedState() const
{
    return CommandState{state.printedCount != 0,
                        QString::fromUtf8(findCommand(CommandId::DeleteLastPrinted)->text)};
}

void QueueCommands::DeleteLastPrinted()
{
    if (state.printedCount == 0)
        return;
    if (ui.messageBox(QStringLiteral("Soll das zuletzt bedruckte Packet aus der Liste gelöscht werden?"),
                      QStringLiteral("Tessano"), msgbox::Question | msgbox::YesNo)
        != msgbox::IdYes)
        return;
    if (!state.intakeList->RemoveLastDone(1)) {
        actions.reportError(11);
        return;
    }
    --state.printedCount;
    presenter.ShowPrintedCount();
    // On disk at once: after a crash the taken-back package must not count again.
    packages.SaveState();
}

void QueueCommands::SimulatePackage()
{
    if (settings.InputFromScanner) {
        if (misread)
            misread(1);
        return;
    }
    if (state.currentRecord.barcode.extraNumber == 0)
        state.currentRecord.barcode.extraNumber = 11111;
    const long long count = static_cast<long long>(state.intakeList->CountPackages(false)) + 1;
    if (actions.syncStackCount)
        actions.syncStackCount(static_cast<int>(std::min<long long>(count, INT_MAX)));
}

void QueueCommands::OnPackUnitEdited(const QString& text)
{
    if (settings.InputFromScanner) {
        const int value = fieldValue(text);
        if (value > 9) {
            state.currentRecord.platesPerPackage = value;
            if (state.plcMode)
                components.plc.SetPiecesPerPackage(toShort(value));
        }
    }
    if (state.plcMode)
        components.plc.SetScannerInput(settings.InputFromScanner);
}

void QueueCommands::OnPackUnitLeft()
{
    if (!settings.InputFromScanner || state.initializing)
        return;
    const int typed = fieldValue(form.state(Control::PackUnitEdit).text);
    int value = typed;
    if (value > kMaxPlates)
        value = kMaxPlates;
    else if (value < kMinPlates)
        value = 0;
    if (value != typed) {
        ui.sound(msgbox::Stop);
        form.setText(Control::PackUnitEdit, QString::number(value));
    }
    state.currentRecord.platesPerPackage = value;
    if (settings.InkjetType == static_cast<int>(InkjetType::M600))
        components.m600.SetPiecesPerPackage(toShort(value));
    CPrintList& list = *state.intakeList;
    if (value != list.GetPlatesPerPackage()) {
        list.SetPlatesPerPackage(value);
        packages.SaveState();
    }
}

void QueueCommands::OnDelaySelected(int index)
{
    const QStringList& items = form.state(Control::DelayList).items;
    if (index < 0 || index >= items.size())
        return;
    const int delay = fieldValue(items.at(index));
    if (delay == 0)
        return;
    params.PrintDelay = delay;
    if (settings.InkjetType == static_cast<int>(InkjetType::M600))
        components.m600.SetPrintDelay(delay);
    actions.initInkjet();
    state.resendLayout = true;
}

void QueueCommands::ReloadSupplementTexts()
{
    if (!components.database.ReloadStationTexts(params.machine))
        return;
    actions.refreshControls();
    timers.start(formtimer::M600Init, kM600InitDelayMs);
}
