#include "InkjetDispatch.h"

#include "CSettings.h"
#include "FixedText.h"
#include "FormTimers.h"
#include "OperatorUi.h"
#include "ProductionRecord.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <cstring>

InkjetDispatch::InkjetDispatch(ProductionState& st, const CSettings& cfg, StationComponents& comps, TimerPort& t,
                               OperatorUi& u, Actions a)
    : state(st), settings(cfg), components(comps), timers(t), ui(u), actions(std::move(a))
{
}

bool InkjetDispatch::SameData(const BarcodeFields& a, const BarcodeFields& b)
{
    return fixedtext::view(a.batch) == fixedtext::view(b.batch)
           && std::strncmp(a.codeText, b.codeText, kComparedCodeChars) == 0 && a.codeDigit == b.codeDigit;
}

void InkjetDispatch::status(const char* text)
{
    if (actions.setErrMsg)
        actions.setErrMsg(QString::fromUtf8(text));
}

int InkjetDispatch::SendToInkjet(const ProductionRecord& record, bool force)
{
    ui.waitCursor(true);
    const auto finish = [this] {
        status("Warte auf Barcode");
        state.resendLayout = false;
        ui.waitCursor(false);
        return 1;
    };
    if (!state.inkjetPresent)
        return finish();

    timers.stop(formtimer::InkjetResend);
    if (!state.inkjetInitialised) {
        // Tried again every 4 s until the M600 has finished an initialisation.
        timers.start(formtimer::InkjetResend, kRetryMs);
        if (actions.reportInitProgress)
            actions.reportInitProgress(kWaitingForM600);
        return finish();
    }

    if (!force && !state.resendLayout && SameData(record.barcode, lastSent)) {
        statusToggle = !statusToggle;
        if (!statusToggle)
            components.m600.ResetMessages(0);
        status("InkJet Status gelesen");
        return finish();
    }

    status("Sende Daten an InkJet");
    // Taken before the transfer: a refused transfer is not repeated with the same data
    // unless forced.
    lastSent = record.barcode;
    status("Sende Daten an InkJet");
    state.resendLayout = false;
    int16_t result = 0;
    if (settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        components.m600.SetPiecesPerPackage(static_cast<int16_t>(record.platesPerPackage & 0xffff));
        result = components.m600.SendPrintData(record);
        if (force && settings.Apci1500ForM600 && components.ioBoard.isPresent())
            components.ioBoard.SetChannel(static_cast<int16_t>(settings.M600ApciPort), 1);
    }
    if (result == 0) {
        status("Daten an InkJet gesendet");
    } else {
        status("Fehler beim Senden der Daten an InkJet");
        components.m600.ResetMessages(0);
        status("InkJet Status gelesen");
    }
    return finish();
}

void InkjetDispatch::SendToInkjet(bool force)
{
    SendToInkjet(state.jobRecord, force);
}

void InkjetDispatch::OnRetryTimer()
{
    timers.stop(formtimer::InkjetResend);
    SendToInkjet(state.currentRecord, true);
}

void InkjetDispatch::OnChannelChanged(int16_t channel, int16_t /*value*/)
{
    if (settings.Apci1500ForM600 && channel == settings.M600ApciPort) {
        components.m600.PrintTrigger();
        return;
    }
    if (actions.packageDone)
        actions.packageDone();
}
