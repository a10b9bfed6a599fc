#pragma once
// A Modbus TCP server that plays the line's PLC: it keeps the register map (PlcOutbox),
// plays a direct-packing line (DirectLine) into the event ring at the line's pace, holds
// the line while the ring is full, carries out the station's commands (a job data request
// is answered with the current batch and job), and serves an I/O module on the same port
// (coils and discrete inputs 0..63: the machine runs while the run coil is on and the halt
// coil off, and the trigger input follows the trigger coil, as on the demo rig).
//
// It runs on a thread of its own; every public function may be called from any thread.
// Stopping closes the port and every connection but keeps the PLC's state, as a PLC's
// retentive memory would, so that start() continues where it stopped.
#include "DirectLine.h"
#include "PlcOutbox.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

struct PlcLineServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 1502;  // 0: any free port, see PlcLineServer::port()
    int unit = 1;
    int slotCount = PlcMailbox::kDefaultSlots;
    bool playLine = true;
    std::vector<LineJob> jobs;
    DirectLineOptions line;
    int malformedAfter = 0;  // one malformed slot after this many events (0: none)
    int runCoil = 0;
    int haltCoil = 1;
    int triggerCoil = 2;
    int runningInput = 0;
    int triggerInput = 1;
};

class PlcLineServer {
public:
    static constexpr int kIoPoints = 64;

    struct Command {
        uint16_t code = 0;
        int32_t argument = 0;
    };

    explicit PlcLineServer(PlcLineServerOptions options);
    ~PlcLineServer();

    PlcLineServer(const PlcLineServer&) = delete;
    PlcLineServer& operator=(const PlcLineServer&) = delete;

    // Opens the port and serves; empty, or why not.
    QString start();
    void stop();
    bool isRunning() const { return thread.joinable(); }
    // The port in use (the one chosen by the system for port 0), 0 before the first start.
    int port() const { return boundPort; }

    // Written into the ring ahead of the line, as soon as there is room.
    void post(const PlcEvent& event);
    void postSlot(const PlcMailbox::Slot& slot);
    void setLinePaused(bool paused);
    // The link breaks: every connection is closed; new ones are accepted.
    void dropConnections();
    // The next write of the acknowledge register is lost with its connection.
    void dropNextAck();
    void setInput(int address, bool on);
    // Both sequence numbers jump, e.g. to just before the 16-bit wrap.
    void resetSequence(uint16_t seq);
    // Called on the server's thread right after a slot became readable (its sequence).
    void setSlotWritten(std::function<void(uint16_t seq)> callback);

    std::vector<PlcEvent> eventsWritten() const;
    // The events written from the `first` one on (counting from 0), and how many there are.
    std::vector<PlcEvent> eventsWrittenSince(std::size_t first) const;
    std::size_t eventCount() const;
    std::vector<Command> commands() const;
    uint16_t writeSeq() const;
    uint16_t ackSeq() const;
    // Every event written has been acknowledged.
    bool allAcknowledged() const;
    bool lineFinished() const;
    bool coil(int address) const;
    // How often the station has switched the coil on.
    int coilSwitchedOn(int address) const;
    int connectionsAccepted() const;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void serve(int fd);
    void execute(const PlcOutbox::Command& command);
    void fillRing();
    void stepLine();
    void followCoils();
    void render();
    void wake();
    void closeClients();

    PlcLineServerOptions options;
    mutable std::mutex mutex;  // guards everything below but the thread's own sockets
    PlcOutbox outbox;
    DirectLine line;
    modbus_mapping_t* mapping = nullptr;
    struct Outgoing {
        PlcMailbox::Slot slot{};
        bool isEvent = false;
        PlcEvent event;
    };

    std::deque<Outgoing> queued;   // posted slots and answers, ahead of the line
    std::deque<PlcEvent> backlog;  // the line's current step
    std::vector<PlcEvent> written;
    std::vector<Command> received;
    std::function<void(uint16_t)> slotWritten;
    Clock::time_point nextStep{};
    std::array<int, kIoPoints> switchedOn{};
    int eventsCount = 0;
    int accepted = 0;
    bool paused = false;
    bool malformedDone = false;
    bool dropAck = false;
    bool dropAll = false;

    modbus_t* ctx = nullptr;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    std::vector<int> clients;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int boundPort = 0;
};
