// The inkjet sheet's pages by type and reverse-side coding, and the Linx page's fields.
#include "CDirivProp.h"
#include "CInkJetProps.h"
#include "CM600Props.h"
#include "InkJetParams.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The calls are applied in order to one sheet, so a case can check how the pages change from one
// type to the next.
struct SheetCase {
    const char* name;
    std::vector<std::pair<int, bool>> calls;  // SetType(type, reverseSide) in turn, after construction
    QStringList tabs;                         // empty: the sheet is hidden
    int active = 0;
};

class InkjetSheetTest : public ::testing::TestWithParam<SheetCase> {};
// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.name;
}

// Tab titles in tab order, which is how the tests check which pages exist and where they sit.
QStringList tabsOf(const CInkJetProps& sheet)
{
    QStringList names;
    for (int i = 0; i < sheet.count(); ++i)
        names << sheet.tabText(i);
    return names;
}

const QString kLinx = QStringLiteral("Linx 6000");
const QString kM600 = QStringLiteral("M600");
const QString kReverse = QStringLiteral("Rückseitencodierung");

} // namespace

TEST_P(InkjetSheetTest, ShowsThePageOfTheTypeAndTheReverseSidePageLast)
{
    CInkJetProps sheet;
    for (const auto& [type, reverseSide] : GetParam().calls)
        sheet.SetType(type, reverseSide);
    EXPECT_EQ(tabsOf(sheet), GetParam().tabs);
    // The sheet must be hidden exactly when it has no page at all.
    EXPECT_EQ(sheet.isHidden(), GetParam().tabs.isEmpty());
    if (!GetParam().tabs.isEmpty()) {
        // The active tab is only checked when there are tabs to choose from.
        EXPECT_EQ(sheet.currentIndex(), GetParam().active);
    }
}

// From these cases, type 1 shows the Linx page, type 2 the M600 page and type 0 no type page, and
// the reverse-side page is always placed after the type page. Each test is named after its case
// through the lambda.
INSTANTIATE_TEST_SUITE_P(
    Types, InkjetSheetTest,
    ::testing::Values(SheetCase{"M600Only", {{2, false}}, {kM600}, 0},
                      SheetCase{"LinxWithReverseSide", {{1, true}}, {kLinx, kReverse}, 0},
                      SheetCase{"ReverseSideAloneIsActive", {{0, true}}, {kReverse}, 0},
                      SheetCase{"NoPageHidesTheSheet", {{0, false}}, {}, 0},
                      SheetCase{"ReverseSideStaysLastWhenATypeComesBack", {{0, true}, {1, true}}, {kLinx, kReverse}, 0},
                      SheetCase{"SwitchingTypesKeepsOneTypePage", {{1, true}, {2, true}}, {kM600, kReverse}, 0},
                      SheetCase{"ReverseSideSwitchedOff", {{2, true}, {2, false}}, {kM600}, 0},
                      SheetCase{"BackFromNothing", {{0, false}, {2, false}}, {kM600}, 0}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

TEST(InkjetSheet, M600PageButtonsReachTheSheetWithTheirCodes)
{
    CInkJetProps sheet;
    sheet.SetType(2, false);
    std::vector<int> codes;
    QObject::connect(&sheet, &CInkJetProps::m600Code, [&codes](int code) { codes.push_back(code); });
    // The sheet is shown and exposed so that the mouse clicks reach the buttons.
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The buttons are clicked in this order, and each must emit m600Code with its own code.
    for (const char* name : {"initSettingsPushButton", "labelSettingsPushButton", "interfaceSettingsPushButton",
                             "initialisePushButton"}) {
        auto* button = sheet.m600Page().findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Top to bottom: initialisation, label and port settings, initialise.
    EXPECT_EQ(codes, (std::vector<int>{1125, 1124, 1126, 1127}));
}

namespace {

// The pointer to a member lets one test read and write whichever InkJetParams field the case
// names.
struct FieldCase {
    const char* widget;
    int32_t InkJetParams::*field;
    int32_t stored;
    const char* shown;   // the text the field shows ("" for a list without selection)
    const char* chosen;  // what the administrator enters, nullptr: nothing
    int32_t written;
};

class LinxPageTest : public ::testing::TestWithParam<FieldCase> {};
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.widget << " stored " << c.stored;
}

} // namespace

TEST_P(LinxPageTest, FieldShowsItsValueAndWritesTheChoiceBack)
{
    const FieldCase& c = GetParam();
    InkJetParams params;
    // The stored value is written through the pointer to member before the page loads the record.
    params.*c.field = c.stored;
    CDirivProp page;
    page.load(params);
    QWidget* widget = page.findChild<QWidget*>(QString::fromLatin1(c.widget));
    ASSERT_NE(widget, nullptr);
    auto* number = qobject_cast<QSpinBox*>(widget);
    auto* list = qobject_cast<QComboBox*>(widget);
    // A spin box is checked by its text and a list by its current text, which is empty when no
    // entry is selected.
    EXPECT_EQ(number ? number->text() : list->currentText(), QString::fromUtf8(c.shown));
    if (c.chosen) {
        if (number) {
            // The spin box is cleared first, so the typed text replaces the loaded value instead
            // of adding to it.
            number->clear();
            QTest::keyClicks(number, QString::fromUtf8(c.chosen));
        } else {
            // The list entry is chosen by its text; text the list lacks gives index -1 and clears
            // the selection.
            list->setCurrentIndex(list->findText(QString::fromUtf8(c.chosen)));
        }
    }
    // The record changes only when the page is applied.
    EXPECT_EQ(params.*c.field, c.stored);
    // Applying into a copy shows that only apply writes the page's values into a record.
    InkJetParams out = params;
    page.apply(out);
    EXPECT_EQ(out.*c.field, c.written);
}

// List fields write their own codes, not the text shown: "3 zu 8" writes 3, and "Macro" writes 0
// while stored value 1 shows "Midi". A typed "-5" ends up as 5 because the minus sign is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, LinxPageTest,
    ::testing::Values(FieldCase{"printDelaySpinBox", &InkJetParams::PrintDelay, 300, "300", "450", 450},
                      FieldCase{"barCodeLengthSpinBox", &InkJetParams::BarCodeLength, 3, "3", "7", 7},
                      FieldCase{"barCodeOptionComboBox", &InkJetParams::BarCodeOption, 2, "2 zu 5", "3 zu 8", 3},
                      FieldCase{"barCodeWeightSpinBox", &InkJetParams::BarCodeWeight, 1, "1", "2", 2},
                      FieldCase{"barCodeHeightComboBox", &InkJetParams::BarCodeHeight, 5, "5", "16", 16},
                      // A height the list does not offer stays as it is.
                      FieldCase{"barCodeHeightComboBox", &InkJetParams::BarCodeHeight, 100, "", nullptr, 100},
                      FieldCase{"textDistanceSpinBox", &InkJetParams::TextDistance, 10, "10", "12", 12},
                      FieldCase{"sprayHeadComboBox", &InkJetParams::SprayHead, 1, "Midi", "Macro", 0},
                      // Only unsigned numbers are taken.
                      FieldCase{"printDelaySpinBox", &InkJetParams::PrintDelay, 300, "300", "-5", 5}),
    [](const ::testing::TestParamInfo<FieldCase>& info) {
        // The case index is appended because some widget names are used by more than one case, and
        // gtest needs unique test names.
        return std::string(info.param.widget) + std::to_string(info.index);
    });
