#include "DemoLine.h"

#include "BarcodeCodec.h"
#include "CTessanoView.h"
#include "ClockPort.h"
#include "CorrectionListDialog.h"
#include "FixedText.h"
#include "LineSimulator.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "SimApci.h"
#include "SimRandom.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "DirectLine.h"
#include "SimSimatic.h"
#include "SqliteDatabase.h"
#include "StationComponents.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kReadyPollMs = 250;
// A few batch rows per pallet ticket; more than ten would repeat the code digit.
constexpr int kPackagesPerQuarterHour = 10;
constexpr int kMachineNo = 3;        // the producing machine of the demo database's batches
constexpr int kMaxJobs = 50;
constexpr int kConfirmAfterMs = 1500; // long enough to see the list before it is confirmed
constexpr int kConfirmTries = 20;
constexpr int kEndWaitMs = 250;
constexpr int kEndWaits = 40;  // at most ten seconds beyond the run's end

// The components the station bound, when they are the simulated ones.
LineDevices simulatedDevices(StationComponents& c)
{
    LineDevices devices;
    devices.scanner = qobject_cast<SimScanner*>(c.scanner.component());
    devices.relais = qobject_cast<SimRelais*>(c.relais.component());
    devices.apci = qobject_cast<SimApci*>(c.ioBoard.component());
    devices.simatic = qobject_cast<SimSimatic*>(c.plc.component());
    return devices;
}

} // namespace

DemoLine::DemoLine(CTessanoView& v, DemoFolder f, CommandLine::Demo o, const ClockPort& c, Hooks h, QObject* parent)
    : QObject(parent), view(v), folder(std::move(f)), options(o), clock(c), hooks(std::move(h))
{
    if (options.paceMs <= 0)
        options.paceMs = kDefaultPaceMs;
}

DemoLine::~DemoLine() = default;

LineSimulatorOptions DemoLine::palletOptions(int index, int paceMs, QDate productionDate, int firstQuarterHour)
{
    LineSimulatorOptions o;
    o.paceMs = paceMs;
    o.misreadRate = kMisreadRate;
    // A misread first package would leave the station without a job to bridge it with; the
    // seed is chosen so that the first code is always read.
    uint32_t seed = static_cast<uint32_t>(index) * 7919u + 1u;
    while (SimRandom(seed).chance(o.misreadRate))
        ++seed;
    o.seed = seed;
    o.pallets = 1;
    o.packagesInMachine = 5;  // the queue shows the packages between scanner and inkjet
    o.doneReport = LineSimulatorOptions::DoneReport::IoBoard;
    o.doneChannel = 2;
    o.m600Channel = 1;
    o.triggerM600 = false;
    o.plcPalletChange = false;  // the demo operator ends each pallet
    o.productionDate = productionDate;
    o.firstQuarterHour = firstQuarterHour;
    o.packagesPerQuarterHour = kPackagesPerQuarterHour;
    o.longCodes = true;
    return o;
}

int DemoLine::quartersOf(int packages)
{
    return (std::max(packages, 1) + kPackagesPerQuarterHour - 1) / kPackagesPerQuarterHour;
}

bool DemoLine::start()
{
    const LineDevices devices = simulatedDevices(view.components());
    if (directLine() ? !devices.simatic : !devices.scanner) {
        qWarning(directLine() ? "Tessano-Demo: die SPS ist nicht simuliert; die Demo-Linie läuft nicht."
                              : "Tessano-Demo: der Scanner ist nicht simuliert; die Demo-Linie läuft nicht.");
        return false;
    }
    if (!readJobs())
        return false;
    if (options.seconds > 0)
        timers.after(options.seconds * 1000, [this] { finishBoundedRun(kEndWaits); });
    waitForStation();
    return true;
}

bool DemoLine::readJobs()
{
    SqliteDatabase db(folder.databaseFolder(), &clock);
    db.SetDatabaseName(DemoFolder::databaseName());
    std::vector<int32_t> numbers;
    if (db.OpenDirect(false) != IDatabase::StatusConnected || !db.ReadJobNumbers(kMaxJobs, numbers)) {
        qWarning("Tessano-Demo: keine Aufträge in der Demodatenbank: %s", qUtf8Printable(db.LastError()));
        return false;
    }
    for (const int32_t number : numbers) {
        ProductionRecord record;
        record.jobNumber = number;
        if (db.ReadJob(record) == 0)
            continue;
        jobs.push_back(LineJob{number, kMachineNo, std::max(record.packagesPerPallet, 1)});
    }
    if (jobs.empty()) {
        qWarning("Tessano-Demo: keine Aufträge in der Demodatenbank.");
        return false;
    }
    return true;
}

// The station connects its database after the form is built; the line starts only then, so
// that the first package finds its job.
void DemoLine::waitForStation()
{
    if (stopped)
        return;
    if (!view.components().database.IsConnected()) {
        timers.after(kReadyPollMs, [this] { waitForStation(); });
        return;
    }
    // With the central server the demo shows its traffic: "IP-Kommunikation" as the
    // operator would choose it.
    if (options.server && !view.state().serverWindowShown)
        hooks.execute(CommandId::IpCommunication);
    if (directLine())
        startDirectLine();
    else
        startPallet();
}

void DemoLine::startDirectLine()
{
    SimSimatic* plc = simulatedDevices(view.components()).simatic;
    // The stack the state file brought back is the PLC's too: its job goes on first.
    const CPrintList* stack = view.state().intakeList;
    if (stack && stack->jobNumber != 0) {
        const auto found = std::find_if(jobs.begin(), jobs.end(), [stack](const LineJob& job) {
            return job.jobNumber == static_cast<int32_t>(stack->jobNumber);
        });
        if (found != jobs.end())
            std::rotate(jobs.begin(), found, jobs.end());
    }
    DirectLineOptions o;
    o.paceMs = options.paceMs;
    o.pallets = options.pallets < 0 ? 0 : options.pallets;
    o.seed = static_cast<uint32_t>(clock.now().toSecsSinceEpoch());
    o.productionDate = clock.now().date();
    o.firstQuarterHour = clock.now().time().hour() * 4 + clock.now().time().minute() / 15;
    o.packagesPerQuarterHour = kPackagesPerQuarterHour;
    connect(plc, &SimaticComponent::PalletFull1, this, [this] { ++pallet; });
    connect(plc, &SimSimatic::lineFinished, this, [this] { qInfo("Tessano-Demo: %d Paletten gefertigt.", pallet); });
    // The machine runs while the station lets it: it halts the line at a question.
    view.StartProduction();
    if (!plc->startLine(timers, jobs, o))
        qWarning("Tessano-Demo: die Linie der SPS kann nicht laufen.");
    else
        qInfo("Tessano-Demo: Direktverpackung, %zu Aufträge.", jobs.size());
}

void DemoLine::startPallet()
{
    if (stopped)
        return;
    if (options.pallets > 0 && pallet >= options.pallets) {
        qInfo("Tessano-Demo: %d Paletten gefertigt.", pallet);
        return;
    }
    if (pallet == 0) {
        continueRestoredStack();
        codeClock = std::make_unique<DemoCodeClock>(folder.codeClockFile(), clock.now());
    }
    LineJob job = jobs[static_cast<std::size_t>(pallet + jobOffset) % jobs.size()];
    if (pallet == 0 && restoredPackages > 0)
        job.packagesPerPallet = std::max(job.packagesPerPallet - restoredPackages, 1);
    bool kept = true;
    const DemoCodeClock::CodeTime at = codeClock->reserve(quartersOf(job.packagesPerPallet), &kept);
    if (!kept)
        qWarning("Tessano-Demo: kann %s nicht schreiben.", qUtf8Printable(folder.codeClockFile()));
    LineSimulatorOptions o = palletOptions(pallet, options.paceMs, at.date, at.quarterHour);
    // A label completes its package at the station; the machine reports nothing.
    if (options.marking == CommandLine::DemoMarking::Label)
        o.doneReport = LineSimulatorOptions::DoneReport::None;
    if (!prepareBatches(job, o))
        qWarning("Tessano-Demo: Batchnummern für Auftrag %d fehlen.", job.jobNumber);

    if (line)
        fedBefore += line->packagesFed();
    line = std::make_unique<LineSimulator>(simulatedDevices(view.components()), timers, std::vector<LineJob>{job}, o);
    connect(line.get(), &LineSimulator::finished, this, &DemoLine::onPalletPassed);
    ++pallet;
    qInfo("Tessano-Demo: Palette %d, Auftrag %d, %d Pakete.", pallet, job.jobNumber, job.packagesPerPallet);
    // The station halts the machine when it starts and at every pallet change.
    view.StartProduction();
    line->start();
}

// A stack restored from the state file belongs to its job: the line goes on with that job
// and fills the pallet up, instead of sending a new product that would halt the machine.
void DemoLine::continueRestoredStack()
{
    const CPrintList* stack = view.state().intakeList;
    if (!stack || stack->jobNumber == 0)
        return;
    const auto found = std::find_if(jobs.begin(), jobs.end(), [stack](const LineJob& job) {
        return job.jobNumber == static_cast<int32_t>(stack->jobNumber);
    });
    if (found == jobs.end()) {
        jobs.insert(jobs.begin(), LineJob{static_cast<int32_t>(stack->jobNumber), kMachineNo, 30});
        jobOffset = 0;
    } else {
        jobOffset = static_cast<int>(found - jobs.begin());
    }
    // Another producing machine would halt the station as well.
    if (stack->machineNumber > 0 && stack->machineNumber <= 99)
        jobs[static_cast<std::size_t>(jobOffset)].machineNo = static_cast<int32_t>(stack->machineNumber);
    restoredPackages = stack->CountPackages(false);
}

// Every batch the pallet's codes need, as the production database would know them.
bool DemoLine::prepareBatches(const LineJob& job, const LineSimulatorOptions& o)
{
    SqliteDatabase db(folder.databaseFolder(), &clock);
    db.SetDatabaseName(DemoFolder::databaseName());
    if (db.OpenDirect(false) != IDatabase::StatusConnected)
        return false;
    return db.Transaction([&] {
        for (int n = 0; n < job.packagesPerPallet; ++n) {
            BarcodeFields f;
            f.year = o.productionDate.year() % 100;
            f.month = o.productionDate.month();
            f.day = o.productionDate.day();
            f.quarterHour = (o.firstQuarterHour + n / kPackagesPerQuarterHour) % DemoCodeClock::kQuartersPerDay;
            f.machineNo = job.machineNo;
            f.codeDigit = (n % kPackagesPerQuarterHour) % 10;
            f.codeKind = 3;
            f.jobNumber = job.jobNumber;
            if (db.ReadBatch(f) == 1)
                continue;
            char code[sizeof(BarcodeFields::codeText)] = {};
            Struct2String(code, f);
            fixedtext::set(f.codeText, code);
            const QString batch = QStringLiteral("C%1%2%3%4")
                                      .arg(f.year, 2, 10, QLatin1Char('0'))
                                      .arg(f.month, 2, 10, QLatin1Char('0'))
                                      .arg(f.day, 2, 10, QLatin1Char('0'))
                                      .arg(f.quarterHour + 1, 3, 10, QLatin1Char('0'));
            fixedtext::set(f.batch, batch.toStdString());
            if (db.CreateBatch(f) != 0)
                return false;
        }
        return true;
    });
}

void DemoLine::onPalletPassed()
{
    // The machine's last reports are posted; the operator steps in after them.
    timers.after(options.paceMs, [this] { endPallet(); });
}

void DemoLine::endPallet()
{
    if (stopped)
        return;
    if (view.UpdateCommand(CommandId::PrintDirect).enabled) {
        confirmCorrectionList();
        hooks.execute(CommandId::PrintDirect);
    }
    // Without a printed ticket the stack is still there: the pallet is changed by hand.
    if (!stopped && view.state().intakeList && view.state().intakeList->jobNumber != 0)
        hooks.execute(CommandId::PalletChange);
    timers.after(std::max(options.paceMs, 1000), [this] { startPallet(); });
}

// The operator looks at the list of the pallet and confirms it with OK.
void DemoLine::confirmCorrectionList()
{
    timers.after(kConfirmAfterMs, [this] { tryToConfirm(kConfirmTries); });
}

void DemoLine::tryToConfirm(int triesLeft)
{
    if (auto* list = qobject_cast<CorrectionListDialog*>(QApplication::activeModalWidget())) {
        list->accept();
        return;
    }
    if (triesLeft > 1)
        timers.after(kConfirmAfterMs / 3, [this, triesLeft] { tryToConfirm(triesLeft - 1); });
}

void DemoLine::finishBoundedRun(int waitsLeft)
{
    // The picture should show packages on their way: between two pallets the queue is empty
    // for a moment, so the end waits a little for the next ones.
    const bool lineActive = directLine() ? (simulatedDevices(view.components()).simatic
                                            && simulatedDevices(view.components()).simatic->lineActive())
                                         : line && line->isActive();
    const bool packagesToCome = lineActive || options.pallets <= 0 || pallet < options.pallets;
    if (view.queue().count() == 0 && packagesToCome && waitsLeft > 0 && !stopped) {
        timers.after(kEndWaitMs, [this, waitsLeft] { finishBoundedRun(waitsLeft - 1); });
        return;
    }
    stopped = true;
    if (line)
        line->stop();
    if (SimSimatic* plc = simulatedDevices(view.components()).simatic)
        plc->stopLine();
    QWidget* window = hooks.window ? hooks.window() : nullptr;
    if (window) {
        if (window->grab().save(folder.screenshotFile()))
            qInfo("Tessano-Demo: Bild des Fensters: %s", qUtf8Printable(folder.screenshotFile()));
        else
            qWarning("Tessano-Demo: kann %s nicht schreiben.", qUtf8Printable(folder.screenshotFile()));
    }
    if (const SimSimatic* plc = simulatedDevices(view.components()).simatic; directLine() && plc && plc->line())
        qInfo("Tessano-Demo: %d Paletten voll, %d Pakete von der SPS gemeldet.", pallet,
              plc->line()->packagesStacked());
    else
        qInfo("Tessano-Demo: %d Paletten begonnen, %d Pakete an den Scanner geführt.", pallet,
              fedBefore + (line ? line->packagesFed() : 0));
    if (hooks.quit)
        hooks.quit();
}
