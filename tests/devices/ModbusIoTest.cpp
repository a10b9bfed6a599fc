// The relay card and I/O board roles over Modbus TCP against the simulated I/O module:
// coils for production and hold, the machine-running input, trigger edges, and what
// happens to each kind of write while the link is down.
#include "ModbusApci.h"
#include "ModbusLink.h"
#include "ModbusRelais.h"
#include "PlcLineServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
constexpr int kRun = 0;
constexpr int kHalt = 1;
constexpr int kTrigger = 2;
constexpr int kTriggerInput = 1;
constexpr int16_t kM600Channel = 3;

class IoModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlcLineServerOptions o;
        o.port = 0;
        o.playLine = false;
        server = std::make_unique<PlcLineServer>(o);
        ASSERT_EQ(server->start(), QString());
    }

    ModbusConfig config() const
    {
        ModbusConfig c;
        c.io = {QStringLiteral("127.0.0.1"), server->port(), 1};
        c.pollMs = 5;
        c.timeoutMs = 1000;
        c.reconnectMinMs = 20;
        c.reconnectMaxMs = 160;
        c.m600Channel = kM600Channel;
        c.triggerPulseMs = 50;
        return c;
    }

    template <class Component>
    void waitUntilUp(Component& c, QSignalSpy& states)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !states.isEmpty() && states.last().at(0).toInt() == ModbusLink::Up;
        }, kWaitMs));
        (void)c;
    }
    void waitFor(const std::function<bool()>& condition) { ASSERT_TRUE(QTest::qWaitFor(condition, kWaitMs)); }

    std::unique_ptr<PlcLineServer> server;
};

TEST_F(IoModule, RelayRoleDrivesTheCoilsAndReadsTheMachine)
{
    ModbusRelais relais(config());
    QSignalSpy states(&relais, &RelaisComponent::LinkStateChanged);
    waitUntilUp(relais, states);
    EXPECT_EQ(states.last().at(1).toString(), QStringLiteral("E/A-Modul verbunden"));
    EXPECT_FALSE(relais.IsRunning());

    EXPECT_TRUE(relais.Start());
    waitFor([&] { return relais.IsRunning(); });
    EXPECT_TRUE(server->coil(kRun));
    EXPECT_FALSE(server->coil(kHalt));

    EXPECT_TRUE(relais.Halt());
    waitFor([&] { return !relais.IsRunning(); });
    EXPECT_FALSE(server->coil(kRun));
    EXPECT_TRUE(server->coil(kHalt));

    EXPECT_TRUE(relais.Start());  // releases the hold
    waitFor([&] { return relais.IsRunning(); });
    EXPECT_FALSE(server->coil(kHalt));
    EXPECT_TRUE(relais.Stop());
    waitFor([&] { return !relais.IsRunning(); });
    EXPECT_FALSE(server->coil(kRun));
    EXPECT_FALSE(server->coil(kHalt));
}

// While the link is down the machine keeps its last known state; a start is refused for
// good, a hold is written as soon as the link is back.
TEST_F(IoModule, HoldWaitsForTheLinkAndStartDoesNot)
{
    ModbusRelais relais(config());
    QSignalSpy states(&relais, &RelaisComponent::LinkStateChanged);
    waitUntilUp(relais, states);
    ASSERT_TRUE(relais.Start());
    waitFor([&] { return relais.IsRunning(); });

    server->stop();
    waitFor([&] { return states.last().at(0).toInt() == ModbusLink::Down; });
    EXPECT_TRUE(relais.IsRunning());  // last known
    EXPECT_FALSE(relais.Halt());
    EXPECT_FALSE(relais.Start());
    ASSERT_EQ(server->start(), QString());
    waitUntilUp(relais, states);
    waitFor([&] { return server->coil(kHalt); });
    EXPECT_FALSE(server->coil(kRun));
    waitFor([&] { return !relais.IsRunning(); });
}

TEST_F(IoModule, TriggerInputRisingEdgesOnlyAndNotTheOneFoundAtConnect)
{
    server->setInput(kTriggerInput, true);  // already on before the link
    ModbusApci apci(config());
    QSignalSpy states(&apci, &ApciComponent::LinkStateChanged);
    QSignalSpy changed(&apci, &ApciComponent::ChannelChanged);
    waitUntilUp(apci, states);
    waitFor([&] { return apci.ReadChannel(kM600Channel); });
    EXPECT_EQ(changed.count(), 0);

    server->setInput(kTriggerInput, false);
    waitFor([&] { return !apci.ReadChannel(kM600Channel); });
    EXPECT_EQ(changed.count(), 0);  // a falling edge is no package
    server->setInput(kTriggerInput, true);
    ASSERT_TRUE(changed.count() == 1 || changed.wait(kWaitMs));
    EXPECT_EQ(changed.at(0).at(0).value<int16_t>(), kM600Channel);
    EXPECT_EQ(changed.at(0).at(1).value<int16_t>(), 1);
    server->setInput(kTriggerInput, false);
    waitFor([&] { return !apci.ReadChannel(kM600Channel); });
    server->setInput(kTriggerInput, true);
    ASSERT_TRUE(changed.count() == 2 || changed.wait(kWaitMs));
    EXPECT_FALSE(apci.ReadChannel(7));  // no such input
}

// The trigger output is a pulse (the module's demo wiring brings it back on the trigger
// input); one asked for while the link is down never fires later.
TEST_F(IoModule, TriggerOutputPulsesAndNeverFiresLate)
{
    ModbusApci apci(config());
    QSignalSpy states(&apci, &ApciComponent::LinkStateChanged);
    QSignalSpy changed(&apci, &ApciComponent::ChannelChanged);
    waitUntilUp(apci, states);
    EXPECT_EQ(apci.Start(), 0);
    waitFor([&] { return apci.ReadChannel(1); });

    apci.SetChannel(kM600Channel, 1);
    ASSERT_TRUE(changed.count() == 1 || changed.wait(kWaitMs));
    waitFor([&] { return !server->coil(kTrigger); });
    EXPECT_EQ(server->coilSwitchedOn(kTrigger), 1);
    apci.SetChannel(5, 1);  // no output for that channel

    server->stop();
    waitFor([&] { return states.last().at(0).toInt() == ModbusLink::Down; });
    apci.SetChannel(kM600Channel, 1);
    EXPECT_EQ(apci.Start(), 1);
    EXPECT_FALSE(apci.Halt());
    ASSERT_EQ(server->start(), QString());
    waitUntilUp(apci, states);
    // Writes go out in order: once the hold is there, nothing else is waiting.
    waitFor([&] { return server->coil(kHalt); });
    EXPECT_EQ(server->coilSwitchedOn(kTrigger), 1);
    EXPECT_EQ(server->coilSwitchedOn(kRun), 1);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
