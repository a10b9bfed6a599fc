// The label path of a station without inkjet: whole stations with the simulated label
// printer, and the label area alone for what a running station cannot bring about.
#include "AreaFixture.h"
#include "ScenarioFixture.h"

#include "Journal.h"
#include "LabelPrinting.h"
#include "SimZebra.h"

namespace {

// Counts entries whose done flag is nonzero; the tests use it on the in-memory intake list and on
// the list read back from the state file, to tell labelled packages from waiting ones.
int doneCount(const CPrintList& list)
{
    return static_cast<int>(
        std::count_if(list.entries.begin(), list.entries.end(), [](const BarcodeFields& e) { return e.done != 0; }));
}

// A whole station that marks packages with the simulated label printer. The constructor sets the
// settings, so they are in place before start() runs the station.
class LabelStation : public ScenarioTest {
protected:
    LabelStation()
    {
        // An InkjetType of 0 selects the label path; StationWithAnInkjetNeverPrintsALabel sets 2
        // to show the other side.
        settings.InkjetType = 0;
        settings.ZebraDrucker = 1;
        // Port 4 is the first argument of every expected OpenPort call, see open().
        settings.EtiketPort = 4;
        // ZebraType 2 with ZebraPrintPN 1 gives the type 10 in every expected package label: 2
        // with the part number flag 8 ORed in, as LabelTypeCode checks.
        settings.ZebraType = 2;
        settings.ZebraPrintPN = 1;
        // The print count 3 is the third PrintLabel argument in label().
        settings.ZebraPrintCount = 3;
    }

    // Starts the station and checks the database link, because package() depends on the database
    // for the job and its stored batch.
    Station& start()
    {
        Station& st = run(false);
        EXPECT_TRUE(st.components().database.IsConnected());
        return st;
    }
    // The simulated printer behind the station's label printer component; its call log is what the
    // tests compare.
    static SimZebra& zebra(Station& st) { return *simOf<SimZebra>(st.components().labelPrinter); }
    // The printer's calls from call `from` on.
    static QStringList callsFrom(Station& st, int from) { return zebra(st).log().texts().mid(from); }
    // Tests take this count before acting and pass it to callsFrom, so they see only the calls
    // that followed.
    static int callCount(Station& st) { return static_cast<int>(zebra(st).log().calls().size()); }
    // A package of the running job; the database knows its batch.
    static void package(Station& st) { ASSERT_TRUE(st.scanner().present(scenario::code(30))); }
    // The PrintLabel call expected for a package of code 30. The count and type default to what
    // the fixture's settings give.
    static QString label(const char* count = "3", const char* type = "10")
    {
        return QStringLiteral("PrintLabel(Linie 7, %1, %2, %3)")
            .arg(scenario::code(30), QString::fromLatin1(count), QString::fromLatin1(type));
    }
    // OpenPort with the fixture's port and the line parameters the station uses; close() is its
    // matching ClosePort.
    static QString open() { return QStringLiteral("OpenPort(4, 9600, 1, 8)"); }
    static QString close() { return QStringLiteral("ClosePort()"); }
};

} // namespace

TEST_F(LabelStation, EachPackageGetsItsOwnLabelAndCountsAfterThePause)
{
    Station& st = start();
    const ProductionState& s = st.state();
    const int from = callCount(st);

    package(st);
    // The label is out, the port still open for the printer's 100 ms.
    EXPECT_EQ(callsFrom(st, from), (QStringList{open(), label()}));
    EXPECT_EQ(st.frame.status(), QStringLiteral("Sende Daten an Etikettendrucker"));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(doneCount(*s.intakeList), 0);
    EXPECT_TRUE(s.labelPortOpen);
    // On disk before it counts: a crash now keeps the package in the queue.
    EXPECT_EQ(doneCount(fileList(statePath())), 0);

    // One millisecond short of the pause nothing more happens. The close, the count and the done
    // flag all come with the last millisecond.
    st.timers.advance(LabelPrinting::kPauseMs - 1);
    EXPECT_EQ(callsFrom(st, from).size(), 2);
    st.timers.advance(1);
    EXPECT_EQ(callsFrom(st, from), (QStringList{open(), label(), close()}));
    EXPECT_FALSE(s.labelPortOpen);
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(s.printedCount, 1);
    EXPECT_EQ(doneCount(fileList(statePath())), 1);
    EXPECT_EQ(st.frame.status(), QStringLiteral("Warte auf Barcode"));
    EXPECT_TRUE(st.ui.popUps.empty());

    // Two packages within one pause: the second waits and gets its own open, label and close.
    package(st);
    package(st);
    EXPECT_EQ(st.queue().rowCount(), 2);
    // Each pause finishes one package. The second of two queued packages gets its open only after
    // the first one's close.
    st.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_EQ(st.queue().rowCount(), 1);
    st.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(callsFrom(st, from),
              (QStringList{open(), label(), close(), open(), label(), close(), open(), label(), close()}));
    EXPECT_EQ(doneCount(*s.intakeList), 3);
    EXPECT_EQ(s.printedCount, 3);
    // A label that succeeds leaves no text on the marking link.
    EXPECT_EQ(st.frame.linkTexts.count(Link::Marking), 0u);
}

TEST_F(LabelStation, TypedBatchLabelCarriesTheTypeAloneAndMarksNothing)
{
    Station& st = start();
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    const int from = callCount(st);

    st.form.userClick(Control::BatchChangeButton);
    st.form.userEdit(Control::BatchField, QStringLiteral("L240517001"));
    // No open, no close: on the closed port the printer takes nothing, and the operator is told.
    const QStringList calls = callsFrom(st, from);
    ASSERT_EQ(calls.size(), 1);
    // The batch label's type is 2, ZebraType without the part number flag that the package labels
    // carry (10).
    EXPECT_EQ(calls[0], QStringLiteral("PrintLabel(Linie 7, %1, 3, 2)").arg(scenario::code(30)));
    EXPECT_EQ(st.frame.status(),
              QStringLiteral("Etikett für Batchnummer L240517001 nicht gedruckt: Port nicht offen"));
    // The count is still the 1 from the first package; a batch label is not a package.
    EXPECT_EQ(st.state().printedCount, 1);
}

TEST_F(LabelStation, PopUpFollowsEveryLabelWhenTheInkjetPortByteIs5)
{
    // With the port byte at 5, each finished label is followed by an information pop-up captioned
    // with the package code, with one Information sound each.
    params.port = 5;
    Station& st = start();
    for (int n = 0; n < 2; ++n) {
        package(st);
        st.timers.advance(LabelPrinting::kPauseMs);
    }
    ASSERT_EQ(st.ui.popUps.size(), 2u);
    for (const auto& p : st.ui.popUps) {
        EXPECT_EQ(p.call, PopUpCall::StartPopUp);
        EXPECT_EQ(p.text, QStringLiteral("Data sent to Zebra"));
        EXPECT_EQ(p.caption, scenario::code(30));
    }
    EXPECT_EQ(st.ui.sounds, (std::vector<int>{msgbox::Information, msgbox::Information}));
    EXPECT_EQ(st.state().printedCount, 2);
}

TEST_F(LabelStation, PortThatDoesNotOpenLeavesThePackageUnmarkedAndIsTriedWithTheNext)
{
    Station& st = start();
    const ProductionState& s = st.state();
    std::vector<JournalRecord> journal;
    // Captures the journal records written during the test, so the failure and success events can
    // be checked at the end.
    Journal::install([&journal](const JournalRecord& r) { journal.push_back(r); });

    // A nonzero open result makes the simulated OpenPort fail; setOpenResult(0) later lets it
    // succeed again.
    zebra(st).setOpenResult(2);
    const int from = callCount(st);
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    // After a failed open, only the open is tried: there is no label and no close.
    EXPECT_EQ(callsFrom(st, from), QStringList{open()});
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(s.printedCount, 0);
    EXPECT_EQ(st.frame.status(),
              QStringLiteral("Etikettendrucker nicht bereit: Paket %1 ohne Etikett").arg(scenario::code(30)));
    EXPECT_EQ(st.frame.linkTexts[Link::Marking], QStringLiteral("Etikettendrucker: nicht bereit"));
    EXPECT_TRUE(st.frame.linkAlarms[Link::Marking]);

    // The printer is back: the next package has its label, and only it counts.
    zebra(st).setOpenResult(0);
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    Journal::uninstall();
    // The first package is not tried again when the printer comes back. Only the new package gets
    // a label.
    EXPECT_EQ(callsFrom(st, from), (QStringList{open(), open(), label(), close()}));
    ASSERT_EQ(st.queue().rowCount(), 1);
    // The unlabelled first entry stays at the front of the queue, and its done flag remains 0.
    EXPECT_EQ(st.queue().sequenceAt(0), s.intakeList->entries[0].sequenceNo);
    EXPECT_EQ(s.intakeList->entries[0].done, 0);
    EXPECT_EQ(s.intakeList->entries[1].done, 1);
    EXPECT_EQ(s.printedCount, 1);
    EXPECT_TRUE(st.frame.linkTexts[Link::Marking].isEmpty());
    EXPECT_FALSE(st.frame.linkAlarms[Link::Marking]);

    // Picks out the device-category journal records with a given message, so that other logging
    // does not disturb the counts.
    const auto labelEvents = [&journal](const char* text) {
        std::vector<JournalRecord> found;
        for (const JournalRecord& r : journal)
            if (r.category == "tessano.device" && r.message == QString::fromUtf8(text))
                found.push_back(r);
        return found;
    };
    const auto failed = labelEvents("Etikett nicht gedruckt");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].type, QtWarningMsg);
    // The failure record names the device, the package code and the reason, with the port not yet
    // open.
    const JournalFields expected = {{JournalField::Device, QStringLiteral("Zebra")},
                                    {JournalField::PackageCode, scenario::code(30)},
                                    {JournalField::Reason, QStringLiteral("Port noch nicht offen")}};
    EXPECT_EQ(failed[0].fields, expected);
    EXPECT_EQ(labelEvents("Etikett gedruckt").size(), 1u);
}

TEST_F(LabelStation, LabelThePrinterRefusedIsNotCounted)
{
    Station& st = start();
    // A nonzero print result makes the simulated printer refuse the label.
    zebra(st).setPrintResult(2);
    const int from = callCount(st);
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    // The port is closed at once; nothing waits for a label that is not there.
    EXPECT_EQ(callsFrom(st, from), (QStringList{open(), label(), close()}));
    EXPECT_FALSE(st.state().labelPortOpen);
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().printedCount, 0);
    // The state file has no done flag either, so a restart would keep the package waiting.
    EXPECT_EQ(doneCount(fileList(statePath())), 0);
    EXPECT_EQ(st.frame.status(), QStringLiteral("Etikett für Paket %1 nicht gedruckt: Etikett verworfen")
                                     .arg(scenario::code(30)));
    EXPECT_EQ(st.frame.linkTexts[Link::Marking], QStringLiteral("Etikettendrucker: Etikett nicht gedruckt"));
    EXPECT_TRUE(st.frame.linkAlarms[Link::Marking]);
}

TEST_F(LabelStation, PortFailureOfThePrinterIsShown)
{
    Station& st = start();
    // The printer's text is passed through unchanged to the status bar and the marking link.
    const QString text = QStringLiteral("Verbindung zum Etikettendrucker 10.0.0.9:9100 unterbrochen.");
    emit zebra(st).PortFailure(text);
    processPosted();
    EXPECT_EQ(st.frame.status(), text);
    EXPECT_EQ(st.frame.linkTexts[Link::Marking], text);
    EXPECT_TRUE(st.frame.linkAlarms[Link::Marking]);
    // The station runs on; the next good label clears the alarm.
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_EQ(st.state().printedCount, 1);
    // One successful label clears the alarm the port failure raised.
    EXPECT_FALSE(st.frame.linkAlarms[Link::Marking]);
}

TEST_F(LabelStation, PalletChangeInThePauseCountsThePackageAndTellsThePrinter)
{
    Station& st = start();
    package(st);
    const int from = callCount(st);
    // No question about unprinted packages: the package in its pause has its label.
    st.view->ExecuteCommand(CommandId::PalletChange);
    EXPECT_TRUE(st.ui.asked.empty());
    // The pallet change closes the port that was open for the pause and then tells the printer.
    EXPECT_EQ(callsFrom(st, from), (QStringList{close(), QStringLiteral("PalletChange()")}));
    const CPrintList archived = fileList(backupPath());
    ASSERT_EQ(archived.entries.size(), 1u);
    // The archived package is marked done because its label was already out.
    EXPECT_EQ(archived.entries[0].done, 1);
    // The pause that was cut short ends without a second close or count.
    st.timers.advance(LabelPrinting::kPauseMs);
    // Only the close and PalletChange follow, two calls; the cut-short pause sends nothing more.
    EXPECT_EQ(callCount(st), from + 2);
    // The pallet change has reset the counter, and the pause adds nothing to it afterwards.
    EXPECT_EQ(st.state().printedCount, 0);
}

TEST_F(LabelStation, FormClosedInThePauseSavesThePackageAsMarked)
{
    Station& st = start();
    package(st);
    const int from = callCount(st);
    // Closing the form during the pause closes the port and writes the package as done without
    // waiting for the timer.
    st.view->OnDestroy();
    EXPECT_EQ(callsFrom(st, from), QStringList{close()});
    EXPECT_FALSE(st.state().labelPortOpen);
    EXPECT_EQ(doneCount(fileList(statePath())), 1);
    st.timers.advance(LabelPrinting::kPauseMs);
    // The pending pause adds no second close when it ends.
    EXPECT_EQ(callCount(st), from + 1);
}

TEST_F(LabelStation, RestartRebuildsTheQueueWithoutPrintingAgain)
{
    Station& first = start();
    // The failing open leaves both packages of the first run without labels.
    zebra(first).setOpenResult(2);
    package(first);
    package(first);
    ASSERT_EQ(first.queue().rowCount(), 2);
    end(first);

    Station& second = start();
    EXPECT_EQ(second.queue().rowCount(), 2);
    // The second start opens and closes the port once; the rebuilt queue sends no labels.
    EXPECT_EQ(zebra(second).log().texts(), (QStringList{open(), close()}));
    EXPECT_EQ(zebra(second).log().count(QStringLiteral("PrintLabel")), 0);
    // The next package is labelled as usual and counts alone.
    package(second);
    second.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_EQ(zebra(second).log().count(QStringLiteral("PrintLabel")), 1);
    // There are two old packages plus one new one, and the new one is done, so two rows remain.
    EXPECT_EQ(second.queue().rowCount(), 2);
    EXPECT_EQ(second.state().printedCount, 1);
}

TEST_F(LabelStation, StationWithAnInkjetNeverPrintsALabel)
{
    // This overrides the fixture's 0; run() starts the station with the inkjet in place of
    // start().
    settings.InkjetType = 2;
    Station& st = run();
    package(st);
    st.timers.advance(LabelPrinting::kPauseMs);
    const int inits = st.m600().log().count(QStringLiteral("OpenInkjet"));
    st.ui.answerMessageBox(msgbox::IdYes);  // the package is still open: discard it
    st.view->ExecuteCommand(CommandId::PalletChange);
    EXPECT_FALSE(st.control(Control::LabelPrinterControl).visible);
    EXPECT_TRUE(zebra(st).log().texts().isEmpty());
    EXPECT_EQ(st.queue().rowCount(), 0);
    // The inkjet is initialised again at the pallet change, as on any inkjet station.
    EXPECT_GT(st.m600().log().count(QStringLiteral("OpenInkjet")), inits);
}

// --- The area alone ---

namespace {

// Drives LabelPrinting alone on fake parts and timers. This covers cases a running station cannot
// reach, such as a sequence number of 0 or an entry removed during a pause.
class LabelArea : public ::testing::Test {
protected:
    LabelArea()
    {
        parts.state.labelPrinterPresent = true;
        parts.settings.EtiketPort = 2;
        parts.settings.ZebraType = 1;
        parts.settings.ZebraPrintCount = 1;
        parts.components.labelPrinter.bind(std::make_unique<SimZebra>());
    }
    SimZebra& zebra() { return *simOf<SimZebra>(parts.components.labelPrinter); }
    // An entry on the intake list, as the queue appends it.
    BarcodeFields queued(int sequenceNo)
    {
        BarcodeFields f;
        f.sequenceNo = sequenceNo;
        f.jobNumber = 41001;
        f.day = 17;
        f.month = 5;
        toFixed(f.codeText, QStringLiteral("2405173003141001"));
        parts.state.intakeList->entries.push_back(f);
        return f;
    }

    // The declaration order matters: services is built from parts, and labels takes both, so parts
    // must come first.
    AreaParts parts;
    const StationServices services = parts.services();
    LabelPrinting labels{services, parts.view};
};

} // namespace

TEST_F(LabelArea, EntryWithoutSequenceNumberGetsNoLabel)
{
    // An entry with sequence number 0 gets no label and is not reported as done.
    labels.OnQueued(queued(0));
    parts.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_TRUE(zebra().log().texts().isEmpty());
    EXPECT_TRUE(parts.view.packagesDone.empty());

    labels.OnQueued(queued(7));
    parts.timers.advance(LabelPrinting::kPauseMs);
    EXPECT_EQ(zebra().log().count(QStringLiteral("PrintLabel")), 1);
    // Sequence number 7 gets one label, and the view is told that 7 is done.
    EXPECT_EQ(parts.view.packagesDone, std::vector<int>{7});
}

TEST_F(LabelArea, PackageTakenOutOfTheQueueMeanwhileIsNotLabelledOrCounted)
{
    labels.OnQueued(queued(1));
    labels.OnQueued(queued(2));
    // The first entry is in its pause, and the second waits behind it.
    EXPECT_EQ(labels.waitingCount(), 1u);
    // The operator deletes the waiting one while the first label is in its pause.
    parts.state.intakeList->entries.pop_back();
    // Three pauses would be enough for both, yet only the first is labelled, because the second is
    // no longer on the intake list.
    parts.timers.advance(LabelPrinting::kPauseMs * 3);
    EXPECT_EQ(zebra().log().count(QStringLiteral("PrintLabel")), 1);
    EXPECT_EQ(parts.view.packagesDone, std::vector<int>{1});
    EXPECT_FALSE(labels.labelInPause());
}

TEST(LabelTypeCode, PartNumberFlagIsOredIntoTheLow16BitsOfTheType)
{
    struct Case {
        int type, printPn;
        int16_t code;
    };
    // Only the low 16 bits of the type are kept before the flag is ORed in. For example, 0x12345
    // keeps 0x2345, and ORing in 8 gives 0x234D. A type of 8 already has the flag, so it stays 8.
    const Case cases[] = {{2, 0, 2}, {2, 1, 10}, {1, 1, 9}, {8, 1, 8}, {0x12345, 1, 0x234D}};
    for (const Case& c : cases) {
        CSettings settings;
        settings.ZebraType = c.type;
        settings.ZebraPrintPN = c.printPn;
        EXPECT_EQ(LabelPrinting::TypeCode(settings), c.code) << c.type << '/' << c.printPn;
    }
}
