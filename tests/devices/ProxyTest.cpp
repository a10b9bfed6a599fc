// Component proxies: presence checks, forwarding in place, and notification relay.
#include "CAPCI1500.h"
#include "CIPTalk.h"
#include "CM600.h"
#include "CRelais.h"
#include "CScanners.h"
#include "CSimaticW.h"
#include "CZebra105.h"
#include "FakeTimerPort.h"
#include "SimApci.h"
#include "SimIPTalk.h"
#include "SimM600.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"
#include "SimZebra.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every proxy with no bound component must answer -1, false or an empty text, and calls that
// return nothing must simply return.
TEST(ProxyAbsent, EveryOperationGivesItsHarmlessDefault)
{
    CScanners scanner;
    EXPECT_FALSE(scanner.isPresent());
    EXPECT_EQ(scanner.OpenScanner(1, 3), -1);
    scanner.CloseScanner();
    EXPECT_TRUE(scanner.AboutBox().isEmpty());

    CSimaticW plc;
    const std::array<int32_t, 2> ports{1, 0};
    // OpenPlc takes a pointer to two port numbers; when nothing is bound, both a real array and a
    // null pointer give -1.
    EXPECT_EQ(plc.OpenPlc(&ports), -1);
    EXPECT_EQ(plc.OpenPlc(nullptr), -1);
    plc.SetScannerInput(1);
    EXPECT_EQ(plc.SetPiecesPerPackage(10), -1);
    int16_t quarterHour = 77;
    int32_t timeCode = 12345678;
    EXPECT_EQ(plc.ReadJobCode(quarterHour, timeCode), -1);
    EXPECT_EQ(quarterHour, 0);  // never left holding what the caller had
    EXPECT_EQ(timeCode, 0);
    EXPECT_EQ(plc.SetApplicationMode(1), -1);
    EXPECT_EQ(plc.RequestJobData(), -1);

    CM600 m600;
    MachineRecord machine;
    ProductionRecord record;
    EXPECT_EQ(m600.OpenInkjet(machine), -1);  // non-zero: "port did not open"
    EXPECT_EQ(m600.SendPrintData(record), -1); // non-zero: not sent, never "sent"
    EXPECT_EQ(m600.SetPiecesPerPackage(5), -1);
    EXPECT_EQ(m600.SetPrintDelay(200), -1);
    EXPECT_EQ(m600.ResetMessages(0), -1);
    EXPECT_EQ(m600.PrintTrigger(), -1);
    EXPECT_EQ(m600.LabelSettings(0), -1);
    EXPECT_EQ(m600.InitSettings(0), -1);
    EXPECT_EQ(m600.InterfaceSettings(0), -1);
    EXPECT_EQ(m600.ServiceFunction(0), -1);

    CZebra105 zebra;
    const int32_t port = 2;
    EXPECT_EQ(zebra.OpenPort(port, 9600, 1, 8), -1);  // port not open
    EXPECT_EQ(zebra.PrintLabel(machine, record, 1, 2), -1);
    zebra.ClosePort();
    EXPECT_EQ(zebra.PalletChange(), -1);

    CRelais relais;
    EXPECT_FALSE(relais.IsRunning());
    EXPECT_FALSE(relais.Start());
    EXPECT_FALSE(relais.Stop());
    EXPECT_FALSE(relais.Halt());

    CAPCI1500 apci;
    EXPECT_FALSE(apci.ReadChannel(1));
    EXPECT_EQ(apci.Start(), -1);
    EXPECT_FALSE(apci.Stop());
    EXPECT_FALSE(apci.Halt());
    apci.SetChannel(1, 1);

    CIPTalk ip;
    // Only the low 16 bits of Connect's result are checked, and they must be non-zero to mean
    // failure.
    EXPECT_NE(ip.Connect(QStringLiteral("127.0.0.1"), 1042) & 0xFFFF, 0);
    // 12 is the byte length of the request, newline included.
    EXPECT_EQ(ip.Send("05:DB-name?\n", 12), -1);
    EXPECT_EQ(ip.Disconnect(), -1);
}

// The relay card and the I/O board must not be called at all once they are gone.
TEST(ProxyAbsent, ReleasedComponentIsNotCalledAnyMore)
{
    CRelais relais;
    relais.bind(std::make_unique<SimRelais>());
    EXPECT_TRUE(relais.Start());
    std::unique_ptr<RelaisComponent> relaisImpl = relais.release();
    EXPECT_FALSE(relais.isPresent());
    EXPECT_FALSE(relais.IsRunning());
    relais.Halt();
    // The static_cast holds because the released object is the SimRelais bound above; its log
    // shows only the Start() made while it was bound, so the later calls never reached it.
    EXPECT_EQ(static_cast<SimRelais&>(*relaisImpl).log().texts(), QStringList{QStringLiteral("Start()")});

    FakeTimerPort timers;
    CAPCI1500 apci;
    // SimApci is handed a timer port; timers is declared before apci, so it is destroyed after the
    // simulated board.
    apci.bind(std::make_unique<SimApci>(timers));
    apci.Start();
    std::unique_ptr<ApciComponent> apciImpl = apci.release();
    EXPECT_FALSE(apci.ReadChannel(1));
    apci.Stop();
    apci.SetChannel(1, 1);
    EXPECT_EQ(static_cast<SimApci&>(*apciImpl).log().texts(), QStringList{QStringLiteral("Start()")});
}

// The proxy must notice that its component was deleted without being told: presence turns false
// and Start fails.
TEST(ProxyAbsent, ImplementationDestroyedElsewhereLeavesProxyAbsent)
{
    CRelais relais;
    auto impl = std::make_unique<SimRelais>();
    SimRelais* raw = impl.get();
    relais.bind(std::move(impl));
    // After the move impl is empty, so raw is the only handle left for the deletion.
    delete raw;  // e.g. its plugin's owner went away
    EXPECT_FALSE(relais.isPresent());
    EXPECT_FALSE(relais.Start());
}

// Checks that output parameters reach the caller, null arguments arrive as null, and results come
// back unchanged.
TEST(ProxyForwarding, ArgumentsAndResultsPassAndRecordsAreFilledInPlace)
{
    CSimaticW plc;
    auto sim = std::make_unique<SimSimatic>();
    // The reference is taken before the move so the test can still drive the simulator once the
    // proxy owns it.
    SimSimatic& s = *sim;
    plc.bind(std::move(sim));
    // ReadJobCode must then return 0 and deliver exactly these values through its references.
    s.setJobCode(37, 24030512);
    int16_t quarterHour = 0;
    int32_t timeCode = 0;
    EXPECT_EQ(plc.ReadJobCode(quarterHour, timeCode), 0);
    EXPECT_EQ(quarterHour, 37);
    EXPECT_EQ(timeCode, 24030512);
    const std::array<int32_t, 2> ports{3, 7};
    plc.OpenPlc(&ports);
    plc.OpenPlc(nullptr);
    // The log keeps the order of calls and their arguments, so it shows the array's contents and
    // the null pointer as two distinct OpenPlc calls.
    EXPECT_EQ(s.log().texts(), (QStringList{QStringLiteral("ReadJobCode()"), QStringLiteral("OpenPlc(3, 7)"),
                                            QStringLiteral("OpenPlc(null)")}));

    FakeTimerPort timers;
    CM600 m600;
    auto inkjet = std::make_unique<SimM600>(timers);
    SimM600& ink = *inkjet;
    m600.bind(std::move(inkjet));
    // A result different from the absent default -1 shows that the proxy passes on the component's
    // own answer.
    ink.setSendResult(3);
    ProductionRecord record;
    record.jobNumber = 4711;
    EXPECT_EQ(m600.SendPrintData(record), 3);
    EXPECT_EQ(ink.log().calls().back().number, static_cast<int>(M600Op::SendPrintData));
    EXPECT_EQ(m600.AboutBox(), ink.AboutBox());
}

// Invokes every notification of `iface` on `sender` with default values and expects the
// proxy to emit the same notification once.
void expectEveryNotificationRelayed(QObject& sender, QObject& proxy, const QMetaObject& iface)
{
    // Counting the signals makes the check fail when the interface declares none, instead of
    // passing with nothing tested.
    int signalsSeen = 0;
    // Starting at methodOffset skips the methods inherited from base classes such as QObject,
    // keeping only those the interface itself declares.
    for (int i = iface.methodOffset(); i < iface.methodCount(); ++i) {
        const QMetaMethod method = iface.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++signalsSeen;
        // The proxy's signal is looked up by the same signature, so the spy watches the matching
        // relay.
        const QMetaMethod proxySignal =
            proxy.metaObject()->method(proxy.metaObject()->indexOfSignal(method.methodSignature().constData()));
        QSignalSpy spy(&proxy, proxySignal);
        std::vector<QVariant> values;
        std::vector<QByteArray> typeNames;
        for (int p = 0; p < method.parameterCount(); ++p) {
            // Each argument is a default-constructed value of the parameter's meta type, for
            // example 0 for integers and an empty QString.
            values.emplace_back(method.parameterMetaType(p));
            typeNames.push_back(method.parameterTypeName(p));
        }
        // QMetaMethod::invoke takes at most ten generic arguments; the unused ones stay
        // default-constructed and are ignored.
        QGenericArgument args[10];
        for (std::size_t p = 0; p < values.size(); ++p)
            args[p] = QGenericArgument(typeNames[p].constData(), values[p].data());
        // DirectConnection runs the emission synchronously on the sender, so a relay within the
        // same thread has fired before the spy is read.
        ASSERT_TRUE(method.invoke(&sender, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4],
                                  args[5], args[6], args[7], args[8], args[9]))
            << method.methodSignature().constData();
        EXPECT_EQ(spy.count(), 1) << method.methodSignature().constData();
    }
    EXPECT_GT(signalsSeen, 0);
}

// One fake timer port serves every simulator that needs one; it is declared first, so it is
// destroyed last.
TEST(ProxyNotifications, EveryNotificationOfEveryComponentIsReEmitted)
{
    FakeTimerPort timers;
    CScanners scanner;
    scanner.bind(std::make_unique<SimScanner>());
    expectEveryNotificationRelayed(*scanner.component(), scanner, ScannerComponent::staticMetaObject);
    CSimaticW plc;
    plc.bind(std::make_unique<SimSimatic>());
    expectEveryNotificationRelayed(*plc.component(), plc, SimaticComponent::staticMetaObject);
    CM600 m600;
    m600.bind(std::make_unique<SimM600>(timers));
    expectEveryNotificationRelayed(*m600.component(), m600, M600Component::staticMetaObject);
    CAPCI1500 apci;
    apci.bind(std::make_unique<SimApci>(timers));
    expectEveryNotificationRelayed(*apci.component(), apci, ApciComponent::staticMetaObject);
    CRelais relais;
    relais.bind(std::make_unique<SimRelais>());
    expectEveryNotificationRelayed(*relais.component(), relais, RelaisComponent::staticMetaObject);
    CIPTalk ip;
    ip.bind(std::make_unique<SimIPTalk>(timers));
    expectEveryNotificationRelayed(*ip.component(), ip, IPTalkComponent::staticMetaObject);
}

TEST(ProxyNotifications, ArgumentsArriveUnchangedAndRebindingDropsTheOldSource)
{
    CSimaticW plc;
    plc.bind(std::make_unique<SimSimatic>());
    auto* first = plc.component();
    QSignalSpy done(&plc, &SimaticComponent::PackagesDone);
    QSignalSpy batch(&plc, &SimaticComponent::BatchNumber);
    emit first->PackagesDone(12, 24030507, 3);
    emit first->BatchNumber(QStringLiteral("A123456789"));
    ASSERT_EQ(done.count(), 1);
    // QSignalSpy stores each emission's arguments as QVariants, and value<int16_t>() or
    // value<int32_t>() reads them back at their declared widths.
    EXPECT_EQ(done.at(0).at(0).value<int16_t>(), 12);
    EXPECT_EQ(done.at(0).at(1).value<int32_t>(), 24030507);
    EXPECT_EQ(done.at(0).at(2).value<int16_t>(), 3);
    EXPECT_EQ(batch.at(0).at(0).toString(), QStringLiteral("A123456789"));

    auto second = std::make_unique<SimSimatic>();
    // release leaves the first simulator alive in keep, so it can still emit; the proxy must
    // ignore it and count only the newly bound component's PackageMarked.
    std::unique_ptr<SimaticComponent> keep = plc.release();  // still alive, but unbound
    plc.bind(std::move(second));
    QSignalSpy marked(&plc, &SimaticComponent::PackageMarked);
    emit keep->PackageMarked();
    emit plc.component()->PackageMarked();
    EXPECT_EQ(marked.count(), 1);
}

// A component living on a worker thread reaches the proxy queued, on the proxy's thread.
TEST(ProxyNotifications, ComponentOnAnotherThreadNotifiesOnTheProxysThread)
{
    // The worker thread runs its own event loop, so the queued lambdas below can execute on it.
    QThread worker;
    worker.start();
    CScanners scanner;
    auto sim = std::make_unique<SimScanner>();
    SimScanner* raw = sim.get();
    // Moved before bind, so the proxy connects to an object that already lives on another thread.
    sim->moveToThread(&worker);
    scanner.bind(std::move(sim));

    QThread* seenOn = nullptr;
    QString seenText;
    // The proxy is the receiver context, so the lambda runs on the proxy's thread, and seenOn
    // records which thread that was.
    QObject::connect(&scanner, &ScannerComponent::BarcodeRead, &scanner, [&](const QString& text, int16_t) {
        seenOn = QThread::currentThread();
        seenText = text;
    });
    QSignalSpy spy(&scanner, &ScannerComponent::BarcodeRead);
    // BlockingQueuedConnection runs the emission on the worker and waits for it to finish, while
    // the proxy's relay reaches this thread as a queued event.
    QMetaObject::invokeMethod(raw, [raw] { emit raw->BarcodeRead(QStringLiteral("2403052407012345"), 0); },
                              Qt::BlockingQueuedConnection);
    // If the relay has not been delivered yet, wait runs this thread's event loop for up to five
    // seconds, which lets the queued delivery happen.
    EXPECT_TRUE(spy.count() == 1 || spy.wait(5000));
    EXPECT_EQ(seenOn, QThread::currentThread());
    EXPECT_EQ(seenText, QStringLiteral("2403052407012345"));

    QThread* main = QThread::currentThread();
    // moveToThread must be called on the object's current thread, so the simulator is moved back
    // from the worker itself; only then is the worker stopped, before scanner is destroyed
    // together with the simulator.
    QMetaObject::invokeMethod(raw, [raw, main] { raw->moveToThread(main); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

} // namespace
