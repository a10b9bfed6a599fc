#include "PalletForwarder.h"

#include "ClockPort.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "OperatorUi.h"
#include "PrintJob.h"
#include "StateFiles.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "TimerPort.h"

#include <QDateTime>

PalletForwarder::PalletForwarder(const StationServices& services, StationView& v, PrintJob& job)
    : s(services), view(v), printJob(job)
{
}

void PalletForwarder::ShowWaiting()
{
    const int waiting = s.files.Outbox().Count();
    if (waiting == shown || !s.frame)
        return;
    shown = waiting;
    QString text;
    if (waiting == 1)
        text = QStringLiteral("1 Palette wartet auf die Datenbank");
    else if (waiting > 1)
        text = QStringLiteral("%1 Paletten warten auf die Datenbank").arg(waiting);
    s.frame->setLinkText(Link::Outbox, text, waiting > 0);
}

void PalletForwarder::Watch()
{
    ShowWaiting();
    // Pallets that the database refused, or that emergency mode queued on a live session, wait
    // while the database is connected: no reconnection will come to hand them over.
    if (!forwarding && s.files.Outbox().Count() > 0 && !s.timers.isActive(formtimer::PalletForward)
        && s.components.database.IsConnected())
        s.timers.start(formtimer::PalletForward, kRetryMs);
}

void PalletForwarder::OnRetryTimer()
{
    s.timers.stop(formtimer::PalletForward);
    Forward();
}

void PalletForwarder::Forward()
{
    // A ticket printed below may open the printer's own windows; a second call meanwhile
    // would hand over the same pallet again.
    if (forwarding)
        return;
    PalletOutbox& outbox = s.files.Outbox();
    CDB_OBJs& database = s.components.database;
    forwarding = true;
    bool done = true;
    for (const PalletOutbox::Entry& entry : outbox.Entries()) {
        if (!database.IsConnected()) {
            done = false;
            break;
        }
        CPrintList list;
        if (!outbox.Read(entry, list)) {
            const QString aside =
                outbox.SetAside(entry, s.clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
            view.ShowMessage(QStringLiteral("Die zwischengespeicherte Palette %1 ist beschädigt und wurde nicht "
                                            "übergeben.\nSie wurde als %2 aufbewahrt.")
                                 .arg(entry.path, aside),
                             QStringLiteral("Palette übergeben"), msgbox::Exclamation);
            continue;
        }
        if ((static_cast<unsigned>(database.StorePrintList(list)) & 0xFFFFu) != 0 || list.palletCode <= 0) {
            done = false;
            break;
        }
        // The pallet is in the database now; until its final ticket has printed it stays
        // here, and the next try gets the same number back.
        if (!printJob.PrintFinal(list)) {
            done = false;
            break;
        }
        outbox.Remove(entry);
        view.SetErrMsg(QStringLiteral("Palette %1 übergeben").arg(list.palletCode));
        JournalEvent(lcPallet()).pallet(list.palletCode).job(list.jobNumber).count(list.CountPackages(true))
            .info(QStringLiteral("Zwischengespeicherte Palette übergeben, endgültiger Palettenzettel gedruckt"));
    }
    forwarding = false;
    ShowWaiting();
    if (!done && outbox.Count() > 0)
        s.timers.start(formtimer::PalletForward, kRetryMs);
}
