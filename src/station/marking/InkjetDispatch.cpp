/*
 * Sends a production record to the inkjet and retries after failures. SendToInkjet skips the
 * transfer while the printer is not initialised, retrying in 4 s. It also skips when the record
 * matches the last one sent and no resend is asked for. A refused transfer is journaled once,
 * shown in the frame and retried by OnRetryTimer until one succeeds. Every path through finish
 * clears resendLayout and the wait cursor and shows the waiting text.
 */
#include "InkjetDispatch.h"

#include "CSettings.h"
#include "FixedText.h"
#include "JournalEvent.h"
#include "Latin1.h"
#include "LogCategories.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "M600Control.h"
#include "OperatorUi.h"
#include "ProductionRecord.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <cstring>

InkjetDispatch::InkjetDispatch(const StationServices& services, StationView& v, M600Control& m)
    : s(services), view(v), m600(m)
{
}

bool InkjetDispatch::SameData(const BarcodeFields& a, const BarcodeFields& b)
{
    // Only the first kComparedCodeChars of the code text are compared, together with batch and
    // check digit; other fields may differ and still count as the same data.
    return fixedtext::view(a.batch) == fixedtext::view(b.batch)
           && std::strncmp(a.codeText, b.codeText, kComparedCodeChars) == 0 && a.codeDigit == b.codeDigit;
}

void InkjetDispatch::status(const char* text)
{
    view.SetErrMsg(QString::fromUtf8(text));
}

int InkjetDispatch::SendToInkjet(const ProductionRecord& record, bool force)
{
    s.ui.waitCursor(true);
    // finish ends the skipped and successful paths; like the failure path, it returns 1.
    const auto finish = [this] {
        status("Warte auf Barcode");
        s.state.resendLayout = false;
        s.ui.waitCursor(false);
        return 1;
    };
    if (!s.state.inkjetPresent)
        return finish();

    s.timers.stop(formtimer::InkjetResend);
    if (!s.state.inkjetInitialised) {
        // Tried again every 4 s until the M600 has finished an initialisation.
        s.timers.start(formtimer::InkjetResend, kRetryMs);
        m600.OnInitProgress(kWaitingForM600);
        return finish();
    }

    // For an unchanged package nothing is sent; on every second such call the M600's messages are
    // reset.
    if (!force && !s.state.resendLayout && SameData(record.barcode, lastSent)) {
        statusToggle = !statusToggle;
        if (!statusToggle)
            s.components.m600.ResetMessages(0);
        status("InkJet Status gelesen");
        return finish();
    }

    status("Sende Daten an InkJet");
    status("Sende Daten an InkJet");
    s.state.resendLayout = false;
    int16_t result = 0;
    if (s.settings.InkjetType == static_cast<int>(InkjetType::M600)) {
        // Only the low 16 bits of platesPerPackage go to the printer.
        s.components.m600.SetPiecesPerPackage(static_cast<int16_t>(record.platesPerPackage & 0xffff));
        result = s.components.m600.SendPrintData(record);
    }
    if (result != 0) {
        // The printer still holds the data before: nothing counts as sent, the transfer is
        // tried again in 4 s, and the failure stays in view until one succeeds.
        if (!sendFailed)
            JournalEvent(lcInkjet()).device(QStringLiteral("M600")).packageCode(fromFixed(record.barcode.codeText))
                .reason(QStringLiteral("Ergebnis %1").arg(result)).warning(QStringLiteral("Daten nicht an das InkJet übertragen"));
        sendFailed = true;
        s.timers.start(formtimer::InkjetResend, kRetryMs);
        status("Fehler beim Senden der Daten an InkJet");
        s.components.m600.ResetMessages(0);
        ShowFailure();
        s.ui.waitCursor(false);
        return 1;
    }
    // lastSent changes only after a success, so a failed package is never taken as already sent.
    lastSent = record.barcode;
    if (sendFailed) {
        sendFailed = false;
        ShowFailure();
        JournalEvent(lcInkjet()).device(QStringLiteral("M600")).packageCode(fromFixed(record.barcode.codeText))
            .info(QStringLiteral("Daten wieder an das InkJet übertragen"));
    }
    status("Daten an InkJet gesendet");
    // The print is triggered only with the new data at the printer.
    if (force && s.settings.Apci1500ForM600 && s.components.ioBoard.isPresent())
        s.components.ioBoard.SetChannel(static_cast<int16_t>(s.settings.M600ApciPort), 1);
    return finish();
}

void InkjetDispatch::ShowFailure()
{
    if (s.frame)
        s.frame->setLinkText(Link::Marking, sendFailed ? QStringLiteral("InkJet: Daten nicht übertragen") : QString(),
                             sendFailed);
}

void InkjetDispatch::SendToInkjet(bool force)
{
    SendToInkjet(s.state.jobRecord, force);
}

void InkjetDispatch::OnRetryTimer()
{
    s.timers.stop(formtimer::InkjetResend);
    // After a refused transfer the data the printer should hold now; while the M600 is
    // still initialising, the last accepted package.
    SendToInkjet(sendFailed ? s.state.jobRecord : s.state.currentRecord, true);
}

void InkjetDispatch::OnChannelChanged(int16_t channel, int16_t /*value*/)
{
    // A change on the M600's I/O channel triggers a print; any other channel counts as a finished
    // package.
    if (s.settings.Apci1500ForM600 && channel == s.settings.M600ApciPort) {
        s.components.m600.PrintTrigger();
        return;
    }
    view.SendCommand(CommandId::PackageDone);
}
