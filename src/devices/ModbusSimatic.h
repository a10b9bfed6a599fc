#pragma once
// The PLC link over Modbus TCP (registry name "modbus"): the station is the client, the
// line's PLC the server with the register map of PlcMailbox. The link runs on a worker
// thread (PlcLinkWorker); its notifications arrive here queued and are raised in order on
// this object's thread. Operations return at once: commands are queued for the PLC, and
// ReadJobCode answers from what was read last: the code carried by the newest job
// announcement, or before any, the PLC's job code registers.
#include "ModbusConfig.h"
#include "SimaticComponent.h"

#include <deque>
#include <memory>

class PlcLinkWorker;
class WorkerThread;
struct PlcLinkItem;

class ModbusSimatic final : public SimaticComponent {
    Q_OBJECT
public:
    explicit ModbusSimatic(const ModbusConfig& config, QObject* parent = nullptr);
    ~ModbusSimatic() override;

    // Starts the link (once); the ports are not used. 0, or 1 when no PLC address is set.
    int16_t OpenPlc(const std::array<int32_t, 2>* ports) override;
    void SetScannerInput(int32_t flag) override;
    int16_t SetPiecesPerPackage(int16_t count) override;
    // 0 with the job code, or 1 (and zeros) while nothing has been read yet.
    int16_t ReadJobCode(int16_t& quarterHour, int32_t& timeCode) override;
    int16_t SetApplicationMode(int16_t mode) override;
    int16_t RequestJobData() override;
    QString AboutBox() const override;

    // The link's state as last reported (LinkStateChanged).
    int linkState() const { return state; }

private:
    void send(int code, int32_t argument);
    void take(const QList<PlcLinkItem>& items);

    ModbusConfig config;
    PlcLinkWorker* worker = nullptr;  // owned by thread
    std::unique_ptr<WorkerThread> thread;
    std::deque<PlcLinkItem> backlog;
    bool delivering = false;
    bool started = false;
    bool jobCodeKnown = false;
    bool jobCodeFromEvent = false;
    int16_t jobQuarterHour = 0;
    int32_t jobTimeCode = 0;
    int state = 0;
};
