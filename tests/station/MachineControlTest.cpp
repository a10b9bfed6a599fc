// Starting, stopping and holding the machine through the relay card or the I/O board, and
// F8's entry.
#include "StationFixture.h"

#include "SimApci.h"
#include "SimRelais.h"

namespace {

const QString kStart = QStringLiteral("&Produktion starten\tF8");
const QString kStop = QStringLiteral("&Produktion anhalten\tF8");

// The call log of whichever device the relay type drives.
QStringList deviceCalls(StationComponents& c, int relaisType)
{
    if (relaisType == 1)
        return simOf<SimRelais>(c.relais)->log().texts();
    if (relaisType == 2)
        return simOf<SimApci>(c.ioBoard)->log().texts();
    return {};
}

QStringList switching(QStringList calls)
{
    // Only the calls that switch; the queries in between are what F8's entry reads.
    calls.removeIf([](const QString& c) { return c.startsWith(u"IsRunning") || c.startsWith(u"ReadChannel"); });
    return calls;
}

class ToggleByRelaisType : public StationTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(ToggleByRelaisType, F8StartsAndStopsThroughTheConfiguredDevice)
{
    const int type = GetParam();
    settings.RelaisType = type;
    start();
    EXPECT_EQ(switching(deviceCalls(components(), type)), strs({"Halt()"}));

    EXPECT_EQ(view->UpdateCommand(CommandId::ToggleProduction), (CommandState{true, kStart}));
    view->ExecuteCommand(CommandId::ToggleProduction);
    EXPECT_TRUE(view->IsMachineRunning());
    EXPECT_EQ(view->UpdateCommand(CommandId::ToggleProduction), (CommandState{true, kStop}));
    view->ExecuteCommand(CommandId::ToggleProduction);
    EXPECT_FALSE(view->IsMachineRunning());
    EXPECT_EQ(switching(deviceCalls(components(), type)), (strs({"Halt()", "Start()", "Stop()"})));

    // The other device is not bound at all.
    EXPECT_FALSE((type == 1 ? components().ioBoard.isPresent() : components().relais.isPresent()));
}

INSTANTIATE_TEST_SUITE_P(Devices, ToggleByRelaisType, ::testing::Values(1, 2));

TEST_F(StationTest, IoBoardReadsChannel1ForTheRunningState)
{
    settings.RelaisType = 2;
    start();
    view->StartProduction();
    view->UpdateCommand(CommandId::ToggleProduction);
    EXPECT_TRUE(simOf<SimApci>(components().ioBoard)->log().texts().contains(QStringLiteral("ReadChannel(1)")));
}

TEST_F(StationTest, WithoutRelayTypeF8IsEmptyAndNothingSwitches)
{
    settings.RelaisType = 0;
    start();
    EXPECT_EQ(view->UpdateCommand(CommandId::ToggleProduction), (CommandState{false, QString()}));
    EXPECT_FALSE(components().relais.isPresent());
    EXPECT_FALSE(components().ioBoard.isPresent());
    view->ExecuteCommand(CommandId::ToggleProduction);
    view->StartProduction();
    EXPECT_FALSE(view->IsMachineRunning());
}

TEST_F(StationTest, RelayTypeChangedLaterDrivesNothingUnbound)
{
    // The administrator may switch the type while running; only a bound device is used.
    settings.RelaisType = 1;
    start();
    settings.RelaisType = 2;
    view->StartProduction();
    EXPECT_FALSE(simOf<SimRelais>(components().relais)->running());
    EXPECT_EQ(view->UpdateCommand(CommandId::ToggleProduction), (CommandState{true, kStart}));
}
