// ShowMessage: a timed pop-up on a PLC station, a modal box elsewhere.
#include "StationFixture.h"

namespace {

// The message type passed to ShowMessage, and the interval that timer 48 is expected to get for
// it.
struct PopUpCase {
    int type;
    int intervalMs;
};

class PopUpByType : public StationTest, public ::testing::WithParamInterface<PopUpCase> {};

} // namespace

TEST_P(PopUpByType, PlcStationShowsATimedPopUp)
{
    // AppType 2 is the PLC station; the test checks that it shows a pop-up and no modal box.
    settings.AppType = 2;
    start();
    const int answer = view->ShowMessage(QStringLiteral("Unbekannter Auftrag: 4711"), QStringLiteral("Neuer Barcode"),
                                         GetParam().type);
    // The pop-up returns IdOk at once, without waiting for the operator.
    EXPECT_EQ(answer, msgbox::IdOk);
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(ui.popUps.size(), 1u);
    EXPECT_EQ(ui.popUps[0].call, PopUpCall::StartPopUp);
    EXPECT_EQ(ui.popUps[0].caption, QStringLiteral("Neuer Barcode"));
    EXPECT_EQ(ui.popUps[0].text, QStringLiteral("Unbekannter Auftrag: 4711"));
    // The message type is also passed on as the sound to play.
    EXPECT_EQ(ui.sounds, std::vector<int>{GetParam().type});
    // A Stop message stays up for 40 s, Exclamation and Information for 2 s.
    EXPECT_EQ(timers.intervalOf(48), GetParam().intervalMs);

    ASSERT_TRUE(timers.fire(48));
    ASSERT_EQ(ui.popUps.size(), 2u);
    EXPECT_EQ(ui.popUps[1].call, PopUpCall::StopPopUp);
    // Further expiries close again, harmlessly.
    timers.fire(48);
    EXPECT_EQ(ui.popUps.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Types, PopUpByType,
                         ::testing::Values(PopUpCase{msgbox::Stop, 40000}, PopUpCase{msgbox::Exclamation, 2000},
                                           PopUpCase{msgbox::Information, 2000}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST_F(StationTest, OutsidePlcModeAModalBoxAnswers)
{
    settings.AppType = 0;
    start();
    ui.answerMessageBox(msgbox::IdNo);
    const int answer = view->ShowMessage(QStringLiteral("Weiter?"), QStringLiteral("Frage"),
                                         msgbox::Question | msgbox::YesNo);
    EXPECT_EQ(answer, msgbox::IdNo);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Weiter?"));
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Frage"));
    EXPECT_EQ(ui.asked[0].type, msgbox::Question | msgbox::YesNo);
    EXPECT_TRUE(ui.popUps.empty());
    // The modal path does not start timer 48.
    EXPECT_FALSE(timers.isActive(48));
}

TEST_F(StationTest, ForcedPopUpOutsidePlcMode)
{
    settings.AppType = 1;
    start();
    // The trailing true forces a pop-up even outside PLC mode, and the Information type gets its 2
    // s interval.
    view->ShowMessage(QStringLiteral("Hinweis"), QStringLiteral("Info"), msgbox::Information, true);
    ASSERT_EQ(ui.popUps.size(), 1u);
    EXPECT_EQ(timers.intervalOf(48), 2000);
}
