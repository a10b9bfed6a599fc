/*
 * Tests TessanoForm, the widget view over a FormModel that is addressed control by control,
 * together with a QueueModel that feeds its table. Model setters must show up in the widgets at
 * once. Operator typing, selection and clicks must come back as model state and as the model's
 * edited, selectedByUser and clicked signals, while the widgets themselves stay under the model's
 * control. Each test gets a fresh model, queue and form from the fixture.
 */
#include "TessanoForm.h"

#include "QueueModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The model and queue are declared before the form, so they are built before it and destroyed
// after it; the form holds the model by reference and the queue by pointer.
class FormTest : public ::testing::Test {
protected:
    FormTest() : form(model, &queue) { form.resize(1000, 700); }

    // The lookup is by objectName and widget type, so it returns null when either the name or the
    // class does not match.
    template <class W>
    W* find(const char* name)
    {
        return form.findChild<W*>(QString::fromLatin1(name));
    }

    FormModel model;
    QueueModel queue;
    TessanoForm form;
};

// Only labels, group boxes and push buttons have a caption here; any other widget gives an empty
// string.
QString captionOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    return {};
}

TEST_F(FormTest, EveryControlExistsUnderItsNameWithItsCaption)
{
    struct Case {
        Control control;
        const char* name;
        const char* className;
        const char* caption;  // null: the control has no caption of its own
    };
    // One row per Control, giving the objectName the form must use, the widget class it must
    // inherit, and the expected caption.
    const Case cases[] = {
        {Control::PackUnitLabel, "packUnitLabel", "QLabel", "Verpackungseinheit:"},
        {Control::PackUnitEdit, "packUnitLineEdit", "QLineEdit", nullptr},
        {Control::ScannedPackagesLabel, "scannedPackagesLabel", "QLabel", "Eingelesene Pakete"},
        {Control::ArticleVariantLabel, "articleVariantLabel", "QLabel", "Artikelvariante"},
        {Control::ArticleVariantEdit, "articleVariantLineEdit", "QLineEdit", nullptr},
        {Control::QueueView, "queueTableView", "QTableView", nullptr},
        {Control::ClockField, "clockLineEdit", "QLineEdit", nullptr},
        {Control::MisreadGroup, "misreadGroupBox", "QGroupBox", "Fehllesungen"},
        {Control::MaxMisreadsLabel, "maxMisreadsLabel", "QLabel", "Max:"},
        {Control::MaxMisreadsEdit, "maxMisreadsLineEdit", "QLineEdit", nullptr},
        {Control::ActualMisreadsLabel, "actualMisreadsLabel", "QLabel", "Ist:"},
        {Control::ActualMisreadsField, "actualMisreadsLineEdit", "QLineEdit", nullptr},
        {Control::BulkPackingLabel, "bulkPackingLabel", "QLabel", "Großraumverpackung"},
        {Control::ConnectionCodeField, "connectionCodeLineEdit", "QLineEdit", nullptr},
        {Control::PrintedCountGroup, "printedCountGroupBox", "QGroupBox", "Anzahl bedruckter Pakete"},
        {Control::PrintedCountField, "printedCountLineEdit", "QLineEdit", nullptr},
        {Control::DelayGroup, "delayGroupBox", "QGroupBox", "Verzögerung"},
        {Control::DelayList, "delayComboBox", "QComboBox", nullptr},
        {Control::BarcodeLabel, "barcodeLabel", "QLabel", "Eingelesener Barcode:"},
        {Control::BarcodeField, "barcodeLineEdit", "QLineEdit", nullptr},
        {Control::ArticleVariant2Label, "articleVariant2Label", "QLabel", "Artikelvariante:"},
        {Control::ArticleVariant2Field, "articleVariant2LineEdit", "QLineEdit", nullptr},
        {Control::BatchLabel, "batchLabel", "QLabel", "Batchnummer: "},
        {Control::BatchField, "batchLineEdit", "QLineEdit", nullptr},
        {Control::BatchChangeButton, "batchChangePushButton", "QPushButton", "Ändern"},
        {Control::AblageButton, "ablagePushButton", "QPushButton", "Ablage X"},
        {Control::StockReceiptButton, "stockReceiptPushButton", "QPushButton", "Lagerzugang"},
        {Control::SupplementButton, "supplementPushButton", "QPushButton", "Z"},
        {Control::BarcodeSourceLabel, "barcodeSourceLabel", "QLabel", "BC-Quelle"},
        {Control::BarcodeSourceList, "barcodeSourceComboBox", "QComboBox", nullptr},
        {Control::InfoText, "infoTextLabel", "QLabel", nullptr},
        {Control::DatabaseControl, "databaseControlLabel", "QLabel", nullptr},
        {Control::ScannerControl, "scannerControlLabel", "QLabel", nullptr},
        {Control::PlcControl, "plcControlLabel", "QLabel", nullptr},
        {Control::RelayControl, "relayControlLabel", "QLabel", nullptr},
        {Control::IoBoardControl, "ioBoardControlLabel", "QLabel", nullptr},
        {Control::M600Control, "m600ControlLabel", "QLabel", nullptr},
        {Control::LabelPrinterControl, "labelPrinterControlLabel", "QLabel", nullptr},
    };
    // Tying the table size to kControlCount makes a Control added without a row here fail the
    // test.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kControlCount));
    for (const Case& c : cases) {
        QWidget* w = find<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // The check uses inherits, so a subclass of the named Qt class passes as well.
        EXPECT_TRUE(w->inherits(c.className)) << c.name;
        // widgetFor must return the very widget found by name, not just one of the same kind.
        EXPECT_EQ(form.widgetFor(c.control), w) << c.name;
        if (c.caption) {
            // The captions contain umlauts, so they are decoded from UTF-8 before comparing.
            EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption)) << c.name;
        }
    }
    // The barcode source list must hold exactly two fixed entries in this order.
    auto* source = find<QComboBox>("barcodeSourceComboBox");
    ASSERT_EQ(source->count(), 2);
    EXPECT_EQ(source->itemText(0), QStringLiteral("Inline"));
    EXPECT_EQ(source->itemText(1), QStringLiteral("Offline"));
}

TEST_F(FormTest, ShowsTheModelsState)
{
    model.setText(Control::PrintedCountField, QStringLiteral("12"));
    model.setTextColor(Control::PrintedCountField, Rgb{255, 0, 0});
    // The Big font hint is expected to become a 30-pixel font of Black weight, as checked below.
    model.setFont(Control::PrintedCountField, FontHint::Big);
    model.setToolTip(Control::PrintedCountField, QStringLiteral("Bedruckte Pakete: 12"));
    auto* printed = find<QLineEdit>("printedCountLineEdit");
    EXPECT_EQ(printed->text(), QStringLiteral("12"));
    EXPECT_EQ(printed->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(printed->font().pixelSize(), 30);
    EXPECT_EQ(printed->font().weight(), QFont::Black);
    EXPECT_EQ(printed->toolTip(), QStringLiteral("Bedruckte Pakete: 12"));
    // The printed count field stays read-only, even though nothing in this test asked for it.
    EXPECT_TRUE(printed->isReadOnly());

    // The background colour maps to the Base palette role and the text colour to the Text role.
    model.setBackground(Control::ClockField, Rgb{190, 190, 190});
    model.setTextColor(Control::ClockField, Rgb{64, 0, 255});
    auto* clock = find<QLineEdit>("clockLineEdit");
    EXPECT_EQ(clock->palette().color(QPalette::Base), QColor(190, 190, 190));
    EXPECT_EQ(clock->palette().color(QPalette::Text), QColor(64, 0, 255));
    model.setTextColor(Control::ClockField, std::nullopt);
    // Clearing the colour with nullopt must drop the custom text colour; the test only checks that
    // the old colour is gone.
    EXPECT_NE(clock->palette().color(QPalette::Text), QColor(64, 0, 255));

    model.setVisible(Control::AblageButton, false);
    EXPECT_TRUE(find<QPushButton>("ablagePushButton")->isHidden());
    // A caption set while the button is hidden must be in place once it is shown again.
    model.setCaption(Control::AblageButton, QStringLiteral("Ablage 1"));
    model.setVisible(Control::AblageButton, true);
    EXPECT_EQ(find<QPushButton>("ablagePushButton")->text(), QStringLiteral("Ablage 1"));
    EXPECT_FALSE(find<QPushButton>("ablagePushButton")->isHidden());

    // The batch field opens and closes; display fields stay closed whatever the model says.
    model.setReadOnly(Control::BatchField, false);
    EXPECT_FALSE(find<QLineEdit>("batchLineEdit")->isReadOnly());
    model.setReadOnly(Control::BatchField, true);
    EXPECT_TRUE(find<QLineEdit>("batchLineEdit")->isReadOnly());
    EXPECT_TRUE(find<QLineEdit>("barcodeLineEdit")->isReadOnly());
    // The batch field accepts at most 10 characters.
    EXPECT_EQ(find<QLineEdit>("batchLineEdit")->maxLength(), 10);

    model.setItems(Control::DelayList, {QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")});
    // The index is zero-based, so 2 selects the third item, 200.
    model.setSelected(Control::DelayList, 2);
    auto* delay = find<QComboBox>("delayComboBox");
    EXPECT_EQ(delay->count(), 3);
    EXPECT_EQ(delay->currentText(), QStringLiteral("200"));

    // The stock receipt button is checkable, and setChecked drives its checked state.
    model.setChecked(Control::StockReceiptButton, true);
    EXPECT_TRUE(find<QPushButton>("stockReceiptPushButton")->isChecked());
    model.setText(Control::InfoText, QStringLiteral("Rest"));
    EXPECT_EQ(find<QLabel>("infoTextLabel")->text(), QStringLiteral("Rest"));
}

TEST_F(FormTest, OperatorInputGoesBackToTheModel)
{
    // The form must be shown and exposed so that focus and synthesised key and mouse events
    // actually reach its widgets.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy edited(&model, &FormModel::edited);
    QSignalSpy selected(&model, &FormModel::selectedByUser);
    QSignalSpy clicked(&model, &FormModel::clicked);

    auto* max = find<QLineEdit>("maxMisreadsLineEdit");
    max->setFocus();
    QTest::keyClicks(max, QStringLiteral("7x"));  // digits only
    EXPECT_EQ(max->text(), QStringLiteral("7"));
    ASSERT_GE(edited.count(), 1);
    // The first signal argument carries the Control that was edited.
    EXPECT_EQ(edited.last().at(0).value<Control>(), Control::MaxMisreadsEdit);
    EXPECT_EQ(model.state(Control::MaxMisreadsEdit).text, QStringLiteral("7"));

    model.setReadOnly(Control::BatchField, false);
    auto* batch = find<QLineEdit>("batchLineEdit");
    batch->setFocus();
    // Lowercase input is turned to uppercase both in the field and in the model text.
    QTest::keyClicks(batch, QStringLiteral("ab12"));
    EXPECT_EQ(batch->text(), QStringLiteral("AB12"));
    EXPECT_EQ(model.state(Control::BatchField).text, QStringLiteral("AB12"));

    auto* source = find<QComboBox>("barcodeSourceComboBox");
    source->setFocus();
    // Key_Down moves the list from its first entry to the second, which must report a user
    // selection for BarcodeSourceList.
    QTest::keyClick(source, Qt::Key_Down);
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.last().at(0).value<Control>(), Control::BarcodeSourceList);

    // The push-like box shows what the core decides, not the click.
    auto* stock = find<QPushButton>("stockReceiptPushButton");
    QTest::mouseClick(stock, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    // The click emits clicked exactly once, but the button stays unchecked because the model never
    // set it.
    EXPECT_FALSE(stock->isChecked());

    QSignalSpy focus(&model, &FormModel::focusEntered);
    model.requestFocus(Control::MaxMisreadsEdit);
    // Focus is granted asynchronously, so QTRY_VERIFY polls until the line edit has it; the model
    // then reports that control as focused.
    QTRY_VERIFY(max->hasFocus());
    EXPECT_EQ(model.focused(), std::optional<Control>(Control::MaxMisreadsEdit));
}

TEST_F(FormTest, QueueViewShowsTheQueueWithItsColumns)
{
    // The first row carries an 18-digit time code with a second value, and the second row a
    // 16-digit code with an empty second value.
    queue.append(QueueRow{1, QStringLiteral("240315420711234598"), QStringLiteral("AB12345678"),
                          QStringLiteral("4711"), QStringLiteral("0650 x 0550")});
    queue.append(QueueRow{2, QStringLiteral("2403154207112346"), QString(), QStringLiteral("4711"),
                          QStringLiteral("0650 x 0550")});
    auto* view = find<QTableView>("queueTableView");
    EXPECT_EQ(view->model()->rowCount(), 2);
    // The time code column is at least as wide as laid out and shows a whole 18-digit code.
    EXPECT_GE(view->columnWidth(0), 120);
    EXPECT_GT(view->columnWidth(0), view->fontMetrics().horizontalAdvance(QStringLiteral("240315420711234598")));
    // Columns 1 and 2 are expected at fixed widths of 10 and 160, not sized to their content.
    EXPECT_EQ(view->columnWidth(1), 10);
    EXPECT_EQ(view->columnWidth(2), 160);
    // Clicks select whole rows, the grid is drawn, and the header sections do not react to clicks.
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(view->showGrid());
    EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());

    QSignalSpy selected(&model, &FormModel::selectedByUser);
    view->selectRow(1);
    ASSERT_GE(selected.count(), 1);
    // The second signal argument is the selected row number.
    EXPECT_EQ(selected.last().at(1).toInt(), 1);
    // A selection set through the model moves the view's current row as well.
    model.setSelected(Control::QueueView, 0);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

} // namespace
