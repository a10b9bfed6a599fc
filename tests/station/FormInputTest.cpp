// The operator's input on the form: "Max:", the barcode source and the focus rules.
#include "StationFixture.h"

#include "SimScanner.h"
#include "SimSimatic.h"

#include <QSignalSpy>

namespace {

// Drives the operator's input on the form through FormModel and watches focusRequested with a
// QSignalSpy. Every edit of the "Max:" field is written to settings at once. Leaving the field
// clamps the value into 1 to 9; only when that changes the value do a Stop sound, the corrected
// text and a focus request back to the field follow. Display-only fields pass focus on to another
// control. In direct packing, choosing the barcode source switches the PLC's scanner input, opens
// or closes the scanner, swaps the visible controls and saves the settings each time.
struct MaxCase {
    const char* typed;
    int result;
    bool corrected;
};

// An empty text converts to 0, so both "0" and "" end up as 1. "12" and "99" clamp to 9.
// "corrected" is true exactly when the result differs from what was typed.
const MaxCase kMaxCases[] = {
    {"0", 1, true},
    {"", 1, true},
    {"12", 9, true},
    {"99", 9, true},
    {"1", 1, false},
    {"7", 7, false},
    {"9", 9, false},
};

// Runs LeavingTheFieldKeepsTheLimitWithin1To9 for every row of kMaxCases.
class MaxMisreads : public StationTest, public ::testing::WithParamInterface<MaxCase> {};

} // namespace

TEST_P(MaxMisreads, LeavingTheFieldKeepsTheLimitWithin1To9)
{
    const MaxCase& c = GetParam();
    start();
    QSignalSpy focus(&form, &FormModel::focusRequested);
    const QString typed = QString::fromUtf8(c.typed);

    form.userEdit(Control::MaxMisreadsEdit, typed);
    // Every change takes effect at once, before any correction.
    EXPECT_EQ(settings.MaxErrors, typed.toInt());

    // The clamp happens only on focus out, so between the edit and this line MaxErrors may hold 0
    // or 99.
    form.userFocusOut(Control::MaxMisreadsEdit);
    EXPECT_EQ(settings.MaxErrors, c.result);
    // The view's own copy of the limit is unsigned and follows the clamped setting.
    EXPECT_EQ(view->state().maxMisreads, static_cast<unsigned>(c.result));
    if (c.corrected) {
        EXPECT_EQ(ui.sounds, std::vector<int>{msgbox::Stop});
        EXPECT_EQ(control(Control::MaxMisreadsEdit).text, QString::number(c.result));
        ASSERT_EQ(focus.count(), 1);
        // The first argument of the first recorded signal names the control that should get focus.
        EXPECT_EQ(focus.at(0).at(0).value<Control>(), Control::MaxMisreadsEdit);
    } else {
        EXPECT_TRUE(ui.sounds.empty());
        EXPECT_EQ(focus.count(), 0);
    }
}

// An empty typed text would leave the name without a suffix, so it becomes "TypedNothing". "12"
// gives "Typed12".
INSTANTIATE_TEST_SUITE_P(Values, MaxMisreads, ::testing::ValuesIn(kMaxCases),
                         [](const auto& info) { return "Typed" + std::string(*info.param.typed ? info.param.typed : "Nothing"); });

TEST_F(StationTest, FocusMovesOnFromDisplayFields)
{
    start();
    QSignalSpy focus(&form, &FormModel::focusRequested);
    form.userFocusIn(Control::PrintedCountField);
    form.userFocusIn(Control::ActualMisreadsField);
    form.userFocusIn(Control::BarcodeField);
    // Three focus-ins give only two requests, because BarcodeField keeps its focus.
    // PrintedCountField sends focus to QueueView and ActualMisreadsField sends it to
    // MaxMisreadsEdit.
    ASSERT_EQ(focus.count(), 2);
    EXPECT_EQ(focus.at(0).at(0).value<Control>(), Control::QueueView);
    EXPECT_EQ(focus.at(1).at(0).value<Control>(), Control::MaxMisreadsEdit);
}

TEST_F(StationTest, PrintedCountTooltipFollowsTheCount)
{
    start();
    // The state is changed directly, so RefreshControls is needed before the field text and
    // tooltip show 7.
    view->state().printedCount = 7;
    view->RefreshControls();
    EXPECT_EQ(control(Control::PrintedCountField).text, QStringLiteral("7"));
    EXPECT_EQ(control(Control::PrintedCountField).toolTip, QStringLiteral("Bedruckte Pakete: 7"));
}

TEST_F(StationTest, SwitchingToOfflineTakesBarcodesFromTheScanner)
{
    // AppType 2 is direct packing. Taking barcodes from the PLC with Ableger2 set makes
    // AblageButton visible and leaves PackUnitEdit disabled.
    settings.AppType = 2;
    settings.InputFromScanner = 0;
    settings.Ableger2 = 1;
    start();
    auto* scanner = simOf<SimScanner>(components().scanner);
    auto* plc = simOf<SimSimatic>(components().plc);
    EXPECT_FALSE(scanner->isOpen());
    EXPECT_TRUE(control(Control::AblageButton).visible);
    EXPECT_FALSE(control(Control::PackUnitEdit).enabled);

    // Index 1 of the source list means scanner input. It sets the PLC's scanner input, opens the
    // scanner and enables the pack-unit and misread fields.
    form.userSelect(Control::BarcodeSourceList, 1);
    EXPECT_EQ(settings.InputFromScanner, 1);
    EXPECT_TRUE(plc->scannerInput());
    EXPECT_TRUE(scanner->isOpen());
    EXPECT_EQ(scanner->log().texts().last(), QStringLiteral("OpenScanner(1, 3)"));
    EXPECT_TRUE(control(Control::ScannerControl).visible);
    EXPECT_FALSE(control(Control::AblageButton).visible);
    EXPECT_TRUE(control(Control::PackUnitEdit).enabled);
    EXPECT_TRUE(control(Control::MaxMisreadsEdit).enabled);
    // Each change of source saves the settings once, so the count goes to 1 here and to 2 after
    // switching back.
    EXPECT_EQ(settingsSaves, 1);

    form.userSelect(Control::BarcodeSourceList, 0);
    EXPECT_EQ(settings.InputFromScanner, 0);
    EXPECT_FALSE(plc->scannerInput());
    EXPECT_FALSE(scanner->isOpen());
    EXPECT_FALSE(control(Control::ScannerControl).visible);
    EXPECT_TRUE(control(Control::AblageButton).visible);
    EXPECT_EQ(settingsSaves, 2);
}

TEST_F(StationTest, OfflineWithoutScannerPortOpensNothing)
{
    settings.AppType = 2;
    settings.InputFromScanner = 0;
    // With ScannerPort 0, switching to the scanner still happens but no OpenScanner call is made.
    settings.ScannerPort = 0;
    start();
    form.userSelect(Control::BarcodeSourceList, 1);
    EXPECT_EQ(simOf<SimScanner>(components().scanner)->log().count(QStringLiteral("OpenScanner")), 0);
}
