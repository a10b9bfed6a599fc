// Where a package's batch number comes from, the dialog's length rule, a database that
// cannot store it, and the batch number typed in the form.
#include "ScenarioFixture.h"

#include "BatchNumbers.h"
#include "SimZebra.h"

namespace {

// Reads the batch the database holds for quarter hour `qh` of the scenario's job.
QString storedBatch(DatabaseFactory& factory, const QString& name, int qh)
{
    auto db = factory.CreateSql(QStringLiteral("sqlite"));
    db->SetDatabaseName(name);
    if (db->OpenDirect(false) != IDatabase::StatusConnected)
        return QStringLiteral("<no database>");
    BarcodeFields f;
    f.jobNumber = scenario::kJob;
    f.year = 24;
    f.month = 5;
    f.day = 17;
    f.quarterHour = qh;
    f.codeDigit = 1;
    db->ReadBatch(f);
    return fromFixed(f.batch);
}

} // namespace

TEST_F(ScenarioTest, DialogTakesOnlyTenCharactersAndTheDatabaseStoresThem)
{
    Station& st = run();
    st.ui.answerBatch(QStringLiteral("ABC"));
    st.ui.answerMessageBox(msgbox::IdOk);
    st.ui.answerBatch(QStringLiteral("ABCDEFGHIJK"));
    st.ui.answerMessageBox(msgbox::IdOk);
    st.ui.answerBatch(QStringLiteral("C240517031"));
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));

    QStringList boxes;
    for (const auto& q : st.ui.asked)
        if (q.kind == ScriptedOperatorUi::Kind::MessageBox) {
            boxes << q.text;
            EXPECT_EQ(q.caption, QStringLiteral("Batchnummer einlesen"));
            EXPECT_EQ(q.type, msgbox::Stop);
        }
    EXPECT_EQ(boxes, strs({"Die Batchnummer: ABC scheint nicht gültig zu sein.\nZu kurz(3)",
                           "Die Batchnummer: ABCDEFGHIJK scheint nicht gültig zu sein.\nZu lang(11)"}));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().batchNumber, QStringLiteral("C240517031"));
    EXPECT_EQ(storedBatch(factory, dbName, 31), QStringLiteral("C240517031"));

    // The first package of a job came without a known batch: the batch field opens.
    processPosted();
    EXPECT_FALSE(st.control(Control::BatchField).readOnly);
    EXPECT_TRUE(st.control(Control::BatchField).enabled);
}

TEST_F(ScenarioTest, CancelledDialogAsksWhetherToRetry)
{
    Station& st = run();
    const QString code = scenario::code(31);
    const QString question =
        QStringLiteral("Kann den aktuellen Barcode: '%1' ohne Batchnummer nicht verarbeiten\nWiederholen?").arg(code);

    // Cancel, then give up: the package is refused and no job is started.
    st.ui.answerBatch(std::nullopt);
    st.ui.answerMessageBox(msgbox::IdCancel);
    ASSERT_TRUE(st.scanner().present(code));
    EXPECT_EQ(st.ui.asked.back().text, question);
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("CTessanoView::GetBatch()"));
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(st.state().intakeList->jobNumber, 0u);
    EXPECT_EQ(st.state().intakeList->machineNumber, 0u);
    EXPECT_EQ(st.state().currentRecord.jobNumber, 0);

    // Cancel, OK to the question, then a valid batch: stored and processed.
    st.ui.answerBatch(std::nullopt);
    st.ui.answerMessageBox(msgbox::IdOk);
    st.ui.answerBatch(QStringLiteral("C240517031"));
    ASSERT_TRUE(st.scanner().present(code));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(storedBatch(factory, dbName, 31), QStringLiteral("C240517031"));
    EXPECT_TRUE(st.ui.scriptDone());
}

TEST_F(ScenarioTest, DatabaseFailingInTheMiddleOfAJobLosesNoPackage)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    const QByteArray fileBefore = fileBytes(statePath());

    *dbFailing = true;
    const QString failed = QStringLiteral(
        "Anlegen der Batchnummer: 'C240517031' für den Barcode: '%1' war nicht erfolgreich!\nWiederholen?")
                               .arg(scenario::code(31));
    st.ui.answerBatch(QStringLiteral("C240517031"));
    st.ui.answerMessageBox(msgbox::IdRetry);
    st.ui.answerBatch(QStringLiteral("C240517031"));
    st.ui.answerMessageBox(msgbox::IdCancel);
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    int storeQuestions = 0;
    for (const auto& q : st.ui.asked)
        if (q.text == failed) {
            ++storeQuestions;
            EXPECT_EQ(q.caption, QStringLiteral("GetBatch()"));
            EXPECT_EQ(q.type, msgbox::Question | msgbox::RetryCancel);
        }
    EXPECT_EQ(storeQuestions, 2);
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(fileBytes(statePath()), fileBefore);
    EXPECT_EQ(st.state().batchNumber, QString::fromLatin1(scenario::kStoredBatch));

    // Back again: the package goes through.
    *dbFailing = false;
    st.ui.answerBatch(QStringLiteral("C240517031"));
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    EXPECT_EQ(st.queue().rowCount(), 3);
    EXPECT_EQ(fileList(statePath()).entries.size(), 3u);

    // A job that cannot be read while the database fails is not started.
    st.ui.answerMessageBox(msgbox::IdYes);  // not yet printed: change anyway
    st.view->ExecuteCommand(CommandId::PalletChange);
    *dbFailing = true;
    st.ui.answerMessageBox(msgbox::IdOk);
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Unbekannter Auftrag: %1").arg(scenario::kJob));
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_TRUE(st.ui.scriptDone());
}

TEST_F(ScenarioTest, StoringFailureInPlcModeIsAPopUpAndRefusesThePackage)
{
    settings.AppType = 3;  // bulk packing: PLC mode, barcodes from the scanner
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    *dbFailing = true;
    st.ui.answerBatch(QStringLiteral("C240517031"));
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    ASSERT_FALSE(st.ui.popUps.empty());
    EXPECT_EQ(st.ui.popUps.back().call, PopUpCall::StartPopUp);
    EXPECT_EQ(st.ui.popUps.back().caption, QStringLiteral("GetBatch()"));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().misreadCount, 0);  // bulk packing counts no misreads
}

TEST_F(ScenarioTest, BatchTypedInTheFormReachesQueuedPackagesOnly)
{
    Station& st = run();
    const ProductionState& s = st.state();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    emit st.ioBoard().ChannelChanged(5, 1);  // the first is printed
    processPosted();

    // Right click: writable, and the edit window runs.
    st.form.userContextClick(Control::BatchField);
    EXPECT_FALSE(st.control(Control::BatchField).readOnly);
    EXPECT_EQ(st.timers.intervalOf(formtimer::BatchEdit), BatchNumbers::kEditMs);

    // Fewer than 10 characters change nothing and stop the window.
    st.form.userEdit(Control::BatchField, QStringLiteral("X2405"));
    EXPECT_FALSE(st.timers.isActive(formtimer::BatchEdit));
    EXPECT_FALSE(s.batchTyped);
    EXPECT_EQ(s.batchNumber, QString::fromLatin1(scenario::kStoredBatch));

    // The current batch typed again is no change of the operator's.
    st.form.userEdit(Control::BatchField, QString::fromLatin1(scenario::kStoredBatch));
    EXPECT_TRUE(st.timers.isActive(formtimer::BatchEdit));
    EXPECT_FALSE(s.batchTyped);

    const int sends = st.m600().log().count(QStringLiteral("SendPrintData"));
    st.form.userEdit(Control::BatchField, QStringLiteral("X240517001"));
    EXPECT_TRUE(s.batchTyped);
    EXPECT_EQ(fromFixed(s.currentRecord.barcode.batch), QStringLiteral("X240517001"));
    EXPECT_EQ(st.m600().log().count(QStringLiteral("SendPrintData")), sends + 1);
    EXPECT_EQ(st.queue().rowAt(0).batch, QString::fromLatin1(scenario::kStoredBatch));  // not yet

    ASSERT_TRUE(st.timers.fire(formtimer::BatchEdit));
    EXPECT_FALSE(st.timers.isActive(formtimer::BatchEdit));
    EXPECT_TRUE(st.control(Control::BatchField).readOnly);
    EXPECT_EQ(st.queue().rowAt(0).batch, QStringLiteral("X240517001"));
    EXPECT_EQ(st.queue().rowAt(1).batch, QStringLiteral("X240517001"));
    const CPrintList onDisk = fileList(statePath());
    EXPECT_EQ(fromFixed(onDisk.entries[0].batch), QString::fromLatin1(scenario::kStoredBatch));  // printed
    EXPECT_EQ(fromFixed(onDisk.entries[1].batch), QStringLiteral("X240517001"));
    EXPECT_EQ(fromFixed(onDisk.entries[2].batch), QStringLiteral("X240517001"));

    // Input into the read-only field (a stale widget) is ignored.
    st.form.userEdit(Control::BatchField, QStringLiteral("Y240517001"));
    EXPECT_EQ(s.batchNumber, QStringLiteral("X240517001"));
}

TEST_F(ScenarioTest, TypedBatchPrintsALabelOnAStationWithoutInkjet)
{
    settings.InkjetType = 0;
    settings.ZebraDrucker = 1;
    settings.ZebraType = 2;
    settings.ZebraPrintPN = 1;
    Station& st = run(false);
    auto* zebra = simOf<SimZebra>(st.components().labelPrinter);
    ASSERT_NE(zebra, nullptr);
    const int labels = zebra->log().count(QStringLiteral("PrintLabel"));
    st.form.userClick(Control::BatchChangeButton);
    st.form.userEdit(Control::BatchField, QStringLiteral("L240517001"));
    ASSERT_EQ(zebra->log().count(QStringLiteral("PrintLabel")), labels + 1);
    // The type code without the part-number flag.
    EXPECT_EQ(zebra->log().calls().back().args.last().toInt(), 2) << zebra->log().calls().back().text().toStdString();
}
