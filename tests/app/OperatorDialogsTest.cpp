/*
 * Runs the operator dialogs modally through QtOperatorUi and scripts them with timers that act on
 * whichever modal dialog is showing. The fixture installs the dialogs with a context whose
 * hand-scanner binding creates a SimScanner and keeps a guarded pointer to it. A watchdog closes
 * any dialog still open after five seconds and records a failure. A subclass builds the UI with an
 * auto-close time of 30 ms and checks that each dialog then ends as cancelled without any input.
 */
#include "OperatorDialogs.h"

#include "CScanners.h"
#include "PopUpLibrary.h"
#include "SimScanner.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs `operate` on the next modal dialog of the given class as soon as it is shown.
void whenShown(const char* className, std::function<void(QWidget*)> operate)
{
    // The dialog's exec blocks the test, so a 10 ms timer polls from inside its event loop. The
    // timer stops and deletes itself at the first match, so each call acts on one dialog only.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, className, operate] {
        QWidget* modal = QApplication::activeModalWidget();
        // inherits also matches subclasses; isVisible skips a dialog that is already the active
        // modal widget but not yet shown.
        if (!modal || !modal->inherits(className) || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        operate(modal);
    });
    poll->start(10);
}

class OperatorDialogsTest : public ::testing::Test {
protected:
    // The default of 0 is for the tests that end their dialogs themselves; UnattendedDialogs
    // passes 30.
    explicit OperatorDialogsTest(int autoCloseMs = 0) : ui(popUps, QtOperatorUi::Options{{}, autoCloseMs})
    {
        OperatorDialogs::Context context;
        context.ui = &ui;
        // The binding runs only when a dialog binds its hand scanner, so handScanner is set once
        // that dialog exists. The QPointer turns null when the scanner is destroyed, which the
        // hand-entry test checks.
        context.bindHandScanner = [this](CScanners& proxy) {
            auto sim = std::make_unique<SimScanner>();
            handScanner = sim.get();
            proxy.bind(std::move(sim));
        };
        ProductionDialogs dialogs;
        OperatorDialogs::install(dialogs, context);
        ui.setDialogs(std::move(dialogs));
        // A dialog the script failed to end fails the test instead of hanging it.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            // Each close makes the next modal dialog active, so the loop also ends nested dialogs,
            // innermost first.
            while (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "dialog left open: " << modal->metaObject()->className();
                modal->close();
            }
        });
        watchdog.start(5000);
    }

    PopUpLibrary popUps;
    QtOperatorUi ui;
    QTimer watchdog;
    QPointer<SimScanner> handScanner;
};

TEST_F(OperatorDialogsTest, HandEntryReadsTheHandScannerOfItsPort)
{
    bool wasOpen = false;
    whenShown("HandEntryDialog", [&](QWidget*) {
        ASSERT_TRUE(handScanner);
        wasOpen = handScanner->isOpen();
        handScanner->present(QStringLiteral("2401012403141001"));
    });
    const std::optional<QString> code = ui.handEntry(HandEntryRequest{4});
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(code, QStringLiteral("2401012403141001"));
    EXPECT_TRUE(handScanner.isNull());  // the dialog's scanner went with the dialog
}

TEST_F(OperatorDialogsTest, CorrectedCountComesBackFromTheNestedQuantityDialog)
{
    CorrectionRequest request;
    request.rows = {{0, QStringLiteral("2401012403141001"), 1}, {3, QStringLiteral("2401012403141002"), 2}};
    whenShown("CorrectionListDialog", [](QWidget* correction) {
        auto* table = correction->findChild<QTableWidget*>(QStringLiteral("packageTableWidget"));
        // Row 1 holds entryIndex 3 with count 2; F2 on it opens the nested quantity dialog, whose
        // parent must be this dialog.
        table->setCurrentCell(1, 0);
        // This is registered before F2 is sent because the key click runs the nested dialog's exec
        // and returns only after it closes.
        whenShown("QuantityDialog", [correction, table](QWidget* quantity) {
            EXPECT_EQ(quantity->parentWidget(), correction);
            auto* spin = quantity->findChild<QSpinBox*>(QStringLiteral("quantitySpinBox"));
            QTest::keyClicks(spin, QStringLiteral("4"));
            QTest::keyClick(spin, Qt::Key_Return);
            // The zero-time timer delivers Return to the table only after the quantity dialog has
            // closed and control is back in the correction dialog's loop.
            QTimer::singleShot(0, [table] { QTest::keyClick(table, Qt::Key_Return); });
        });
        QTest::keyClick(table, Qt::Key_F2);
    });
    const std::optional<std::vector<CorrectionRow>> rows = ui.correctionList(request);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].packageCount, 1);
    EXPECT_EQ((*rows)[1].entryIndex, 3);
    EXPECT_EQ((*rows)[1].packageCount, 4);
}

TEST_F(OperatorDialogsTest, BatchNumberTypedAndConfirmed)
{
    whenShown("BatchNumberDialog", [](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("batchLineEdit"));
        QTest::keyClicks(edit, QStringLiteral("C240101001"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ui.batchDialog(BatchRequest{41001, 1, 1, 24, 30}), QStringLiteral("C240101001"));
}

TEST_F(OperatorDialogsTest, IpSettingsEditedAndConfirmedOrCancelled)
{
    const IpSettings current{QStringLiteral("192.168.10.20"), QStringLiteral("BARCODE"), QStringLiteral("BARCODEDB")};
    whenShown("IpSettingsDialog", [](QWidget* dialog) {
        auto* last = dialog->findChild<QSpinBox*>(QStringLiteral("ipPart4SpinBox"));
        // Return on the last spin box accepts the dialog with 31 as the last part; the other
        // fields come back unchanged.
        last->setValue(31);
        QTest::keyClick(last, Qt::Key_Return);
    });
    const std::optional<IpSettings> edited = ui.ipSettings(current);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->remoteIp, QStringLiteral("192.168.10.31"));
    EXPECT_EQ(edited->backupDb, QStringLiteral("BARCODEDB"));

    whenShown("IpSettingsDialog", [](QWidget* dialog) {
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("defaultDbLineEdit")), Qt::Key_Escape);
    });
    // Escape gives an empty optional, so the current settings stay as they were.
    EXPECT_FALSE(ui.ipSettings(current));
}

class UnattendedDialogs : public OperatorDialogsTest {
protected:
    UnattendedDialogs() : OperatorDialogsTest(30) {}
};

// An unattended run must never hang in a dialog: each one ends as if cancelled.
TEST_F(UnattendedDialogs, EveryDialogClosesItselfAsCancelled)
{
    // An auto-closed connect dialog answers Retry; every other dialog gives no value.
    EXPECT_EQ(ui.connectDialog(), ConnectChoice::Retry);
    EXPECT_FALSE(ui.handEntry(HandEntryRequest{0}));
    EXPECT_FALSE(ui.batchDialog(BatchRequest{}));
    EXPECT_FALSE(ui.quantityDialog(QuantityRequest{QStringLiteral("2401012403141001"), 1}));
    EXPECT_FALSE(ui.correctionList(CorrectionRequest{}));
    EXPECT_FALSE(ui.ipSettings(IpSettings{}));
}

} // namespace
