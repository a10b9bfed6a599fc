// PLC link latency on the loopback interface: from the moment an event's slot becomes
// readable in the simulated PLC's registers to the moment the station's notification is
// raised on its thread, at the default poll period and at a short one; against one raw
// Modbus read of the header (a single request's round trip) in the same run. p50 and p99
// are reported as counters, in milliseconds.
#include "ModbusSimatic.h"
#include "PlcLineServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void percentiles(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

PlcLineServer& server()
{
    static PlcLineServer instance([] {
        PlcLineServerOptions o;
        o.port = 0;
        o.playLine = false;
        return o;
    }());
    static const bool started = instance.start().isEmpty();
    (void)started;
    return instance;
}

std::atomic<int64_t> writtenAt{0};

void BM_EventToNotification(benchmark::State& state)
{
    PlcLineServer& plc = server();
    plc.setSlotWritten([](uint16_t) { writtenAt = nowNs(); });
    ModbusConfig config;
    config.plc = {QStringLiteral("127.0.0.1"), plc.port(), 1};
    config.pollMs = static_cast<int>(state.range(0));
    ModbusSimatic station(config);
    QEventLoop loop;
    int64_t receivedAt = 0;
    QObject::connect(&station, &SimaticComponent::PalletChange, &loop, [&] {
        receivedAt = nowNs();
        loop.quit();
    });
    QObject::connect(&station, &SimaticComponent::LinkStateChanged, &loop, [&](int s, const QString&) {
        if (s == 2)
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    station.OpenPlc(nullptr);
    guard.start(5000);
    loop.exec();
    if (station.linkState() != 2) {
        state.SkipWithError("no link to the simulated PLC");
        return;
    }

    std::vector<double> samples;
    uint32_t phase = 1;
    for (auto _ : state) {
        // A random phase against the poll period, as a line's events have.
        QTimer::singleShot(static_cast<int>((phase = phase * 1103515245u + 12345u) >> 16) % config.pollMs, [] {
            server().post(PlcEvent::plain(static_cast<int>(SimaticNotification::PalletChange)));
        });
        receivedAt = 0;
        guard.start(5000);
        loop.exec();
        if (receivedAt == 0) {
            state.SkipWithError("event not delivered");
            return;
        }
        const double seconds = static_cast<double>(receivedAt - writtenAt.load()) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000.0);
    }
    plc.setSlotWritten({});
    percentiles(state, std::move(samples));
}
BENCHMARK(BM_EventToNotification)->Arg(ModbusConfig::kDefaultPollMs)->Arg(5)->UseManualTime()->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// The baseline: one request and its answer, the least any poll costs.
void BM_RawHeaderRead(benchmark::State& state)
{
    const QByteArray port = QByteArray::number(server().port());
    modbus_t* ctx = modbus_new_tcp_pi("127.0.0.1", port.constData());
    if (!ctx || modbus_connect(ctx) == -1) {
        state.SkipWithError("no connection to the simulated PLC");
        if (ctx)
            modbus_free(ctx);
        return;
    }
    std::vector<double> samples;
    uint16_t registers[PlcMailbox::kHeaderRegisters];
    for (auto _ : state) {
        const int64_t start = nowNs();
        if (modbus_read_registers(ctx, 0, PlcMailbox::kHeaderRegisters, registers) != PlcMailbox::kHeaderRegisters) {
            state.SkipWithError("read failed");
            break;
        }
        const double seconds = static_cast<double>(nowNs() - start) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000.0);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    percentiles(state, std::move(samples));
}
BENCHMARK(BM_RawHeaderRead)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server().stop();
    return 0;
}
