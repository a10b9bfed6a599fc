// The PLC link over Modbus TCP against the simulated PLC's server on the loopback
// interface: whole pallets in order, a PLC restarted mid-shift, a link lost between an
// event and its acknowledgement, a station restarted, malformed slots, commands.
#include "CSettings.h"
#include "CSimaticW.h"
#include "ModbusLink.h"
#include "ModbusSimatic.h"
#include "PlcEventRecorder.h"
#include "PlcLineServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using N = SimaticNotification;

int code(N n) { return static_cast<int>(n); }

// Upper bound for each wait; a passing test continues as soon as its condition holds.
constexpr int kWaitMs = 10000;

class PlcLink : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free loopback port; config() reads the chosen port back from
    // the server.
    void startServer(PlcLineServerOptions o)
    {
        o.host = QStringLiteral("127.0.0.1");
        o.port = 0;
        server = std::make_unique<PlcLineServer>(std::move(o));
        ASSERT_EQ(server->start(), QString());
    }
    void startServer() { startServer(quietPlc()); }

    // This server plays no line, so only the events a test posts reach the station.
    static PlcLineServerOptions quietPlc()
    {
        PlcLineServerOptions o;
        o.playLine = false;
        return o;
    }
    // This server plays the given jobs with these line options once it is started.
    static PlcLineServerOptions playing(std::vector<LineJob> jobs, DirectLineOptions line)
    {
        PlcLineServerOptions o;
        o.jobs = std::move(jobs);
        o.line = line;
        return o;
    }

    // Short polling, a 1 s timeout and reconnect pauses of 20 to 160 ms let a lost and regained
    // link settle well inside the test's waits.
    ModbusConfig config() const
    {
        ModbusConfig c;
        c.plc = {QStringLiteral("127.0.0.1"), server->port(), 1};
        c.pollMs = 5;
        c.timeoutMs = 1000;
        c.reconnectMinMs = 20;
        c.reconnectMaxMs = 160;
        return c;
    }

    // A station's link, connected; `open` false leaves it unopened.
    void connectStation(bool open = true)
    {
        station = std::make_unique<ModbusSimatic>(config());
        // The recorder is attached before the link opens, so no event or state change is missed.
        recorder = std::make_unique<PlcEventRecorder>(*station);
        if (open)
            openStation();
    }
    void openStation()
    {
        // OpenPlc returns 0 when it accepts the configuration, but the link comes up afterwards,
        // hence the wait.
        ASSERT_EQ(station->OpenPlc(nullptr), 0);
        waitUntilUp();
    }
    void waitUntilUp()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return station->linkState() == ModbusLink::Up; }, kWaitMs));
    }
    void waitForEvents(std::size_t n)
    {
        // Waits for at least n events; on timeout the message shows how far the count got.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->events.size() >= n; }, kWaitMs))
            << recorder->events.size() << " of " << n;
    }
    void waitUntilAcknowledged()
    {
        // Holds once the server has every written slot acknowledged; the failure message gives
        // both sequence numbers.
        ASSERT_TRUE(QTest::qWaitFor([this] { return server->allAcknowledged(); }, kWaitMs))
            << "ack " << server->ackSeq() << " write " << server->writeSeq();
    }
    // Runs the same jobs and options through DirectLine to get the sequence the server's line must
    // deliver. The loop has no step bound, so it relies on the line finishing.
    static std::vector<PlcEvent> wholeLine(const std::vector<LineJob>& jobs, const DirectLineOptions& o)
    {
        DirectLine line(jobs, o);
        std::vector<PlcEvent> all;
        while (!line.finished()) {
            const auto step = line.step();
            all.insert(all.end(), step.begin(), step.end());
        }
        return all;
    }
    // 2 ms per step with a fixed seed and date make the line quick and its events reproducible.
    static DirectLineOptions fastLine(int pallets)
    {
        DirectLineOptions o;
        o.paceMs = 2;
        o.pallets = pallets;
        o.seed = 3;
        o.productionDate = QDate(2024, 3, 5);
        return o;
    }

    std::unique_ptr<PlcLineServer> server;
    std::unique_ptr<ModbusSimatic> station;
    std::unique_ptr<PlcEventRecorder> recorder;
};

TEST_F(PlcLink, WholePalletsArriveInOrderOnceEach)
{
    // Three pallets: 6 of job 41001, 4 of job 41003, then 6 of job 41001 again.
    const std::vector<LineJob> jobs = {{41001, 3, 6}, {41003, 3, 4}};
    const DirectLineOptions line = fastLine(3);
    startServer(playing(jobs, line));
    connectStation();
    const std::vector<PlcEvent> expected = wholeLine(jobs, line);
    // The waits run in order: the server's line ends, the station has taken every event, and the
    // server has every acknowledgement. Only then are both lists complete.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->lineFinished(); }, kWaitMs));
    waitForEvents(expected.size());
    waitUntilAcknowledged();
    EXPECT_EQ(PlcEventRecorder::texts(recorder->events), PlcEventRecorder::texts(expected));
    EXPECT_EQ(recorder->events, expected);  // including each job's code read in its handler
    // Also compares what the server wrote, so a line that played differently from the reference
    // shows here too.
    EXPECT_EQ(server->eventsWritten(), expected);
    EXPECT_TRUE(recorder->errors.isEmpty());
    // The link starts out connecting and ends with the connected text shown to the user.
    EXPECT_EQ(recorder->states.front(), ModbusLink::Connecting);
    EXPECT_EQ(recorder->stateTexts.back(), QStringLiteral("SPS verbunden"));
}

// The PLC goes away mid-shift and comes back with its state (retentive memory): the line
// waits while the ring is full, and the station takes every event exactly once.
TEST_F(PlcLink, PlcRestartedMidShiftLosesNothingAndRepeatsNothing)
{
    // 30 + 20 packages on two pallets produce far more events than the 20 taken before the stop,
    // so the rest must cross the restart.
    const std::vector<LineJob> jobs = {{41001, 3, 30}, {41002, 3, 20}};
    const DirectLineOptions line = fastLine(2);
    startServer(playing(jobs, line));
    connectStation();
    waitForEvents(20);
    server->stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return station->linkState() == ModbusLink::Down; }, kWaitMs));
    // The down text names the pause before the next attempt.
    EXPECT_TRUE(recorder->stateTexts.back().startsWith(QStringLiteral("SPS getrennt – neuer Versuch in ")))
        << recorder->stateTexts.back().toStdString();
    ASSERT_EQ(server->start(), QString());
    waitUntilUp();
    const std::vector<PlcEvent> expected = wholeLine(jobs, line);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->lineFinished(); }, kWaitMs));
    waitForEvents(expected.size());
    waitUntilAcknowledged();
    // Comparing the texts is enough here: any lost or repeated event changes the list.
    EXPECT_EQ(PlcEventRecorder::texts(recorder->events), PlcEventRecorder::texts(expected));
}

// The station has taken an event; its acknowledgement is lost with the connection. After
// reconnecting it acknowledges what it took instead of taking it again.
TEST_F(PlcLink, LinkLostBeforeTheAcknowledgementTakesNothingTwice)
{
    startServer();
    connectStation();
    const PlcEvent first = PlcEvent::counted(code(N::StackCount1), 1);
    const PlcEvent second = PlcEvent::counted(code(N::StackCount1), 2);
    // The acknowledgement of the next event is dropped, so the station must reconnect while
    // holding an event it took but did not confirm.
    server->dropNextAck();
    server->post(first);
    waitForEvents(1);
    // A second accepted connection shows the station has reconnected.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->connectionsAccepted() >= 2; }, kWaitMs));
    waitUntilUp();
    // After reconnecting, the acknowledgement reaches 1, and the list below shows the first event
    // did not arrive twice.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->ackSeq() == 1; }, kWaitMs));
    server->dropConnections();  // and once more without anything pending
    server->post(second);
    waitForEvents(2);
    waitUntilAcknowledged();
    // Exactly one of each: neither reconnect delivered the first event again.
    EXPECT_EQ(recorder->events, (std::vector<PlcEvent>{first, second}));
    EXPECT_EQ(server->ackSeq(), 2);
}

// A new station process knows nothing but the PLC's acknowledgement: it takes what came
// after it, in order, even more than the ring holds, and reads the job code registers.
TEST_F(PlcLink, StationRestartTakesUpAfterTheAcknowledgement)
{
    startServer();
    // 65530 plus the 42 posts below passes 65535, so the sequence numbers wrap through 0.
    server->resetSequence(65530);  // and across the 16-bit wrap
    connectStation();
    server->post(PlcEvent::newJob(41005, 33, 24030503));
    server->post(PlcEvent::batchNumber(QStringLiteral("D240305001")));
    waitForEvents(2);
    waitUntilAcknowledged();
    // The station process goes away; only the PLC keeps the acknowledged position.
    station.reset();

    std::vector<PlcEvent> later;
    for (int i = 1; i <= 40; ++i)
        later.push_back(PlcEvent::timed(code(N::PackagesDone), 33, 24030503, i));
    for (const PlcEvent& e : later)
        server->post(e);
    // With no station, writes stop 16 slots past the last acknowledged position 65532. 65532 + 16
    // = 65548, which is 12 in 16 bits.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->writeSeq() == static_cast<uint16_t>(65532 + 16); }, kWaitMs));  // ring full
    connectStation();
    int16_t quarterHour = 0;
    int32_t timeCode = 0;
    // The job code registers still hold the job posted before the restart, and reading them needs
    // the link up, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->ReadJobCode(quarterHour, timeCode) == 0; }, kWaitMs));
    EXPECT_EQ(quarterHour, 33);
    EXPECT_EQ(timeCode, 24030503);
    waitForEvents(later.size());
    waitUntilAcknowledged();
    // Only the 40 later events arrive; the two acknowledged before the restart are not taken
    // again.
    EXPECT_EQ(PlcEventRecorder::texts(recorder->events), PlcEventRecorder::texts(later));
    // 2 + 40 slots are acknowledged after 65530, and 65572 wraps to 36.
    EXPECT_EQ(server->ackSeq(), static_cast<uint16_t>(65530 + 42));
}

TEST_F(PlcLink, MalformedSlotIsReportedAcknowledgedAndNotDelivered)
{
    startServer();
    connectStation();
    const PlcEvent before = PlcEvent::plain(code(N::TakePendingJob));
    const PlcEvent after = PlcEvent::plain(code(N::ApplyBatch));
    QSignalSpy errors(station.get(), &SimaticComponent::ProtocolError);
    server->post(before);
    // encodeSlot lets the server post slot content the station must reject, here a batch number
    // containing '#'.
    server->postSlot(PlcMailbox::encodeSlot(0, PlcEvent::batchNumber(QStringLiteral("BAD#BATCH1"))));
    PlcMailbox::Slot unknown = PlcMailbox::encodeSlot(0, PlcEvent::plain(0));
    // Overwrites the event code with 99, which the station reports as unknown.
    unknown[PlcMailbox::SlotCode] = 99;
    server->postSlot(unknown);
    server->post(after);
    waitForEvents(2);
    waitUntilAcknowledged();
    // Both broken slots are dropped, and the events on either side are delivered in order.
    EXPECT_EQ(recorder->events, (std::vector<PlcEvent>{before, after}));
    ASSERT_EQ(errors.count(), 2);
    // The event numbers are positions in posting order: the bad batch is event 2 and the unknown
    // code event 3. '#' is the fourth character of "BAD#BATCH1".
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("SPS-Ereignis Nr. 2 verworfen: Batchnummer mit unzulässigem Zeichen 0x23 an Stelle 4 "
                             "(erlaubt: Ziffern und Buchstaben)"));
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("SPS-Ereignis Nr. 3 verworfen: unbekannter Ereigniscode 99"));
    // All four slots are acknowledged, the rejected ones included.
    EXPECT_EQ(server->ackSeq(), 4);
}

// Commands given before the link is up wait for it, keep their order and send only the
// newest value of each; a job data request is answered with the current batch and job.
TEST_F(PlcLink, CommandsReachThePlcAndAJobDataRequestIsAnswered)
{
    DirectLineOptions line = fastLine(1);
    startServer(playing({{41007, 3, 2}}, line));
    connectStation(false);
    // These commands are given before the link is up, so they wait in the station.
    station->SetPiecesPerPackage(10);
    station->SetScannerInput(1);
    // The newer value replaces 10. As the list below shows, the command keeps its first place
    // ahead of SetScannerInput.
    EXPECT_EQ(station->SetPiecesPerPackage(50), 0);
    openStation();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->lineFinished(); }, kWaitMs));
    const std::size_t lineEvents = wholeLine({{41007, 3, 2}}, line).size();
    waitForEvents(lineEvents);
    EXPECT_EQ(station->SetApplicationMode(1), 0);
    EXPECT_EQ(station->RequestJobData(), 0);
    // The request is answered with two events after the line's own.
    waitForEvents(lineEvents + 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->commands().size() >= 4; }, kWaitMs));
    const auto commands = server->commands();
    ASSERT_EQ(commands.size(), 4u);
    // Matches one recorded command's code and argument.
    const auto is = [](const PlcLineServer::Command& c, PlcCommand code, int32_t argument) {
        return c.code == static_cast<uint16_t>(code) && c.argument == argument;
    };
    EXPECT_TRUE(is(commands[0], PlcCommand::SetPiecesPerPackage, 50));
    EXPECT_TRUE(is(commands[1], PlcCommand::SetScannerInput, 1));
    EXPECT_TRUE(is(commands[2], PlcCommand::SetApplicationMode, 1));
    EXPECT_TRUE(is(commands[3], PlcCommand::RequestJobData, 0));
    // The answer is the last announced job, sent after its batch. Its time code is the date 240305
    // followed by machine 3.
    const PlcEvent job = PlcEvent::newJob(41007, 24, 24030503);
    EXPECT_EQ(recorder->events[lineEvents], PlcEvent::batchNumber(QStringLiteral("D240305001")));
    EXPECT_EQ(recorder->events[lineEvents + 1], job);
}

TEST_F(PlcLink, ProxyRelaysTheLinkAndItsEvents)
{
    startServer();
    CSimaticW proxy;
    // The proxy takes the link it is given; calls and signals below pass through it.
    proxy.bind(std::make_unique<ModbusSimatic>(config()));
    QSignalSpy states(&proxy, &SimaticComponent::LinkStateChanged);
    QSignalSpy jobs(&proxy, &SimaticComponent::NewJob);
    EXPECT_EQ(proxy.OpenPlc(nullptr), 0);
    server->post(PlcEvent::newJob(41002, 1, 24030503));
    ASSERT_TRUE(jobs.count() == 1 || jobs.wait(kWaitMs));
    EXPECT_EQ(jobs.at(0).at(0).value<int32_t>(), 41002);
    // At least two state changes reached the proxy's own signal.
    EXPECT_GE(states.count(), 2);
    EXPECT_EQ(proxy.RequestJobData(), 0);

    ModbusConfig none = config();
    // Without a host, OpenPlc fails at once with 1.
    none.plc.host.clear();
    EXPECT_EQ(ModbusSimatic(none).OpenPlc(nullptr), 1);
}

// The settings' defaults and the link's own defaults must not drift apart; the station's
// M600 port names the board channel the trigger stands for.
TEST(ModbusSettings, SettingsGiveTheLinksConfiguration)
{
    CSettings settings;
    // Defaults read from fresh settings must match a default-built ModbusConfig field by field.
    const ModbusConfig fromDefaults = ModbusConfig::fromSettings(settings);
    const ModbusConfig builtIn;
    EXPECT_EQ(fromDefaults.plc.host, builtIn.plc.host);
    EXPECT_EQ(fromDefaults.plc.port, builtIn.plc.port);
    EXPECT_EQ(fromDefaults.plc.unit, builtIn.plc.unit);
    EXPECT_EQ(fromDefaults.io.host, builtIn.io.host);
    EXPECT_EQ(fromDefaults.io.port, builtIn.io.port);
    EXPECT_EQ(fromDefaults.io.unit, builtIn.io.unit);
    EXPECT_EQ(fromDefaults.pollMs, builtIn.pollMs);
    EXPECT_EQ(fromDefaults.timeoutMs, builtIn.timeoutMs);
    EXPECT_EQ(fromDefaults.runCoil, builtIn.runCoil);
    EXPECT_EQ(fromDefaults.haltCoil, builtIn.haltCoil);
    EXPECT_EQ(fromDefaults.m600TriggerCoil, builtIn.m600TriggerCoil);
    EXPECT_EQ(fromDefaults.runningInput, builtIn.runningInput);
    EXPECT_EQ(fromDefaults.triggerInput, builtIn.triggerInput);
    EXPECT_EQ(fromDefaults.m600Channel, builtIn.m600Channel);

    // Edited settings carry through; the station's M600 port becomes the trigger's board channel.
    settings.PlcHost = "10.1.2.3";
    settings.IoPort = 1502;
    settings.TriggerInput = 7;
    settings.M600ApciPort = 4;
    const ModbusConfig edited = ModbusConfig::fromSettings(settings);
    EXPECT_EQ(edited.plc.host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(edited.io.port, 1502);
    EXPECT_EQ(edited.triggerInput, 7);
    EXPECT_EQ(edited.m600Channel, 4);
}

// Some other Modbus server on the PLC's address: every holding register reads 0.
class ForeignServer {
public:
    // A plain libmodbus TCP server on a system-chosen loopback port. Its 200 holding registers
    // stay zero, and its own thread answers queries.
    ForeignServer()
    {
        ctx = modbus_new_tcp("127.0.0.1", 0);
        mapping = modbus_mapping_new(0, 0, 200, 0);
        listenFd = modbus_tcp_listen(ctx, 4);
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        // getsockname reads back the port the system chose for the listening socket.
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }
    ~ForeignServer()
    {
        // The flag is set before the join, because the serving loop only ends when it sees the
        // flag.
        stopping = true;
        thread.join();
        ::close(listenFd);
        modbus_mapping_free(mapping);
        modbus_free(ctx);
    }

    int port = 0;
    // Counts accepted connections; it is atomic because the serving thread writes it while the
    // test reads it.
    std::atomic<int> accepted{0};

private:
    // Serves one client at a time: a new connection closes the previous one. The 20 ms poll
    // timeout lets the loop notice stopping soon after it is set.
    void serve()
    {
        int client = -1;
        while (!stopping) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {client, POLLIN, 0}};
            // While there is no client, only the listening socket is polled.
            if (::poll(fds, client >= 0 ? 2 : 1, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                if (client >= 0)
                    ::close(client);
                client = ::accept(listenFd, nullptr, nullptr);
                ++accepted;
            } else if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
                uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH] = {};
                modbus_set_socket(ctx, client);
                // Reads one query. A positive length is answered from the mapping, -1 closes the
                // client, and 0 leaves it connected.
                const int rc = modbus_receive(ctx, query);
                if (rc > 0)
                    modbus_reply(ctx, query, rc, mapping);
                else if (rc == -1) {
                    ::close(client);
                    client = -1;
                }
            }
        }
        if (client >= 0)
            ::close(client);
        modbus_set_socket(ctx, -1);
    }

    modbus_t* ctx = nullptr;
    modbus_mapping_t* mapping = nullptr;
    int listenFd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// A server that is not a PLC with this map: reported once, never counted as up, tried again.
TEST(ModbusLinkPeer, AnotherDeviceIsReportedOnceAndRetried)
{
    ForeignServer foreign;
    ModbusConfig c;
    c.plc = {QStringLiteral("127.0.0.1"), foreign.port, 1};
    // Reconnect pauses of 20 to 40 ms let several attempts fit in the wait.
    c.reconnectMinMs = 20;
    c.reconnectMaxMs = 40;
    ModbusSimatic station(c);
    PlcEventRecorder recorder(station);
    station.OpenPlc(nullptr);
    // Three accepted connections mean the station tried again at least twice after the first
    // mismatch.
    ASSERT_TRUE(QTest::qWaitFor([&foreign] { return foreign.accepted >= 3; }, kWaitMs));
    // Repeated attempts still give a single error, naming the zero registers' identity against the
    // expected one.
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("SPS meldet Kennung 0x0000 Version 0, erwartet 0x5450 Version 1")});
    // A peer with the wrong identity never counts as up.
    EXPECT_EQ(std::count(recorder.states.begin(), recorder.states.end(), int(ModbusLink::Up)), 0);
    EXPECT_TRUE(recorder.events.empty());
}

TEST(ModbusLinkTexts, PausesReadAsTheStatusBarShowsThem)
{
    // Pauses print in seconds with a decimal comma, and a whole number of seconds drops the
    // fraction.
    EXPECT_EQ(ModbusLink::seconds(500), QStringLiteral("0,5 s"));
    EXPECT_EQ(ModbusLink::seconds(4000), QStringLiteral("4 s"));
    EXPECT_EQ(ModbusLink::seconds(8000), QStringLiteral("8 s"));
}

// Nothing listens: the link reports itself down with the pause before the next try,
// and the pause doubles up to the longest.
TEST(ModbusLinkTexts, NoPlcGivesGrowingPauses)
{
    ModbusConfig c;
    c.plc = {QStringLiteral("127.0.0.1"), 1, 1};  // nothing listens on port 1
    c.timeoutMs = 200;
    // The pause doubles from 500 ms and stops at 2000: 500, 1000, 2000, then 2000 again instead of
    // 4000.
    c.reconnectMinMs = 500;
    c.reconnectMaxMs = 2000;
    ModbusSimatic station(c);
    QStringList down;
    QObject::connect(&station, &SimaticComponent::LinkStateChanged, [&down](int state, const QString& text) {
        if (state == ModbusLink::Down)
            down << text;
    });
    station.OpenPlc(nullptr);
    // Four down reports are enough to show the doubling and the cap.
    ASSERT_TRUE(QTest::qWaitFor([&down] { return down.size() >= 4; }, kWaitMs));
    EXPECT_EQ(down.mid(0, 4), (QStringList{QStringLiteral("SPS getrennt – neuer Versuch in 0,5 s"),
                                            QStringLiteral("SPS getrennt – neuer Versuch in 1 s"),
                                            QStringLiteral("SPS getrennt – neuer Versuch in 2 s"),
                                            QStringLiteral("SPS getrennt – neuer Versuch in 2 s")}));
}

} // namespace
