/*
 * Plays the PLC on one worker thread. That thread polls a wake pipe, the listening socket and
 * every client. On each turn it steps the line, moves queued items and line events into free
 * outbox slots, and renders the outbox into the Modbus register table. libmodbus answers requests
 * from that table, and register writes are then fed back to the outbox, which yields at most one
 * command per write. Calls from other threads change state under the mutex and write to the pipe
 * so that poll returns at once.
 */
#include "PlcLineServer.h"


#include <modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The longest poll wait, which also caps the wait for the next line step, so the loop re-checks
// its state at least this often.
constexpr int kIdleWaitMs = 100;

// The malformed slot of the fault option: a batch number with a character no batch has.
PlcMailbox::Slot malformedSlot()
{
    return PlcMailbox::encodeSlot(0, PlcEvent::batchNumber(QStringLiteral("BAD#BATCH1")));
}

} // namespace

PlcLineServer::PlcLineServer(PlcLineServerOptions o)
    : options(std::move(o)), outbox(options.slotCount), line(options.jobs, options.line)
{
    // Coils and discrete inputs cover addresses 0..kIoPoints-1, and holding registers cover
    // exactly the outbox's map. Rendering right away gives a valid header even before the thread's
    // first turn.
    mapping = modbus_mapping_new_start_address(0, kIoPoints, 0, kIoPoints, 0,
                                               static_cast<unsigned>(outbox.registerCount()), 0, 0);
    render();
}

PlcLineServer::~PlcLineServer()
{
    stop();
    modbus_mapping_free(mapping);
}

QString PlcLineServer::start()
{
    if (isRunning())
        return {};
    if (!mapping)
        return QStringLiteral("kein Speicher für die Register");
    // A restart reuses the port chosen on the first start, so with port 0 a client that read
    // port() can reconnect after stop() and start().
    const int port = boundPort != 0 ? boundPort : options.port;
    ctx = modbus_new_tcp(options.host.toLatin1().constData(), port);
    if (!ctx)
        return QStringLiteral("ungültige Adresse %1").arg(options.host);
    modbus_set_slave(ctx, options.unit);
    // A request arrives whole right after poll() reports it; a stuck peer may not hold
    // the server for longer than this.
    modbus_set_indication_timeout(ctx, 1, 0);
    listenFd = modbus_tcp_listen(ctx, 8);
    if (listenFd == -1) {
        const QString why = QString::fromLocal8Bit(modbus_strerror(errno));
        modbus_free(ctx);
        ctx = nullptr;
        return QStringLiteral("Port %1: %2").arg(port).arg(why);
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // With port 0 this reads back the port the system picked; if it fails, boundPort keeps its old
    // value.
    if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        boundPort = ntohs(address.sin_port);
    // The pipe is non-blocking so that wake() never blocks and run() can drain it with a read loop
    // that ends when the pipe is empty.
    if (pipe2(wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(listenFd);
        listenFd = -1;
        modbus_free(ctx);
        ctx = nullptr;
        return QStringLiteral("kein Weckkanal");
    }
    {
        std::lock_guard lock(mutex);
        // The first line step comes one pace after start, not at once.
        nextStep = Clock::now() + std::chrono::milliseconds(line.options().paceMs);
    }
    stopping = false;
    thread = std::thread([this] { run(); });
    return {};
}

void PlcLineServer::stop()
{
    if (!thread.joinable())
        return;
    // Set before waking, so the loop exits as soon as poll returns instead of serving further
    // requests.
    stopping = true;
    wake();
    thread.join();
    // Sockets are closed only after the join, because the thread uses them while it runs. The
    // outbox, line and queues are kept for the next start.
    closeClients();
    ::close(listenFd);
    listenFd = -1;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
    modbus_set_socket(ctx, -1);
    modbus_free(ctx);
    ctx = nullptr;
}

void PlcLineServer::wake()
{
    // Before start or after stop there is no pipe to write to; a failed write is ignored because a
    // full pipe already wakes the poll.
    if (wakeFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
    }
}

void PlcLineServer::closeClients()
{
    for (const int fd : clients)
        ::close(fd);
    clients.clear();
}

void PlcLineServer::run()
{
    std::vector<pollfd> fds;
    while (!stopping) {
        int waitMs = kIdleWaitMs;
        {
            std::lock_guard lock(mutex);
            // Connections are closed here, on the only thread that touches the client list, not in
            // dropConnections().
            if (dropAll) {
                dropAll = false;
                closeClients();
            }
            // The order matters: the line steps first, its events then fill free slots, and the
            // registers then show the result to the next read.
            stepLine();
            fillRing();
            render();
            // Only when the line will step is the wait cut to the time left, clamped to
            // 0..kIdleWaitMs; for example, 30 ms left waits 30 ms, and an overdue step waits 0.
            if (options.playLine && !paused && backlog.empty() && !line.finished()) {
                const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - Clock::now()).count();
                waitMs = static_cast<int>(std::clamp<long long>(due, 0, kIdleWaitMs));
            }
        }
        fds.clear();
        // The positions are fixed: 0 is the wake pipe, 1 the listening socket, and clients start
        // at 2. The loops below depend on this layout.
        fds.push_back({wakeFds[0], POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        for (const int fd : clients)
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (::read(wakeFds[0], buffer, sizeof(buffer)) > 0) {
            }
        }
        if (stopping)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back(fd);
                std::lock_guard lock(mutex);
                ++accepted;
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Hang-up and error are served as well, so that modbus_receive fails and the socket is
            // dropped.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                serve(fds[i].fd);
        }
    }
}

void PlcLineServer::serve(int fd)
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    modbus_set_socket(ctx, fd);
    const int rc = modbus_receive(ctx, query);
    const auto drop = [this, fd] {
        ::close(fd);
        clients.erase(std::remove(clients.begin(), clients.end(), fd), clients.end());
    };
    if (rc == -1) {
        drop();
        return;
    }
    if (rc == 0)
        return;  // for another unit
    // The function code follows the header, with the big-endian start address after it. Only a
    // multiple-register write reads a quantity; every other request counts as one point.
    const int at = modbus_get_header_length(ctx);
    const uint8_t function = query[at];
    const int address = (query[at + 1] << 8) | query[at + 2];
    const int count = function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS ? ((query[at + 3] << 8) | query[at + 4]) : 1;
    const bool registerWrite = function == MODBUS_FC_WRITE_SINGLE_REGISTER || function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS;
    const bool coilWrite = function == MODBUS_FC_WRITE_SINGLE_COIL || function == MODBUS_FC_WRITE_MULTIPLE_COILS;

    std::lock_guard lock(mutex);
    // Fires only for a register write that covers AckSeq; for example, 3 registers written from
    // AckSeq-1 qualify. The write is never applied, and the connection closes without a reply.
    if (registerWrite && dropAck && address <= PlcMailbox::AckSeq && PlcMailbox::AckSeq < address + count) {
        dropAck = false;
        drop();
        return;
    }
    // The coils are copied before the reply applies the write, so that off-to-on changes can be
    // counted per coil.
    std::array<uint8_t, kIoPoints> coilsBefore{};
    std::copy(mapping->tab_bits, mapping->tab_bits + kIoPoints, coilsBefore.begin());
    if (modbus_reply(ctx, query, rc, mapping) == -1) {
        drop();
        return;
    }
    if (coilWrite) {
        for (int i = 0; i < kIoPoints; ++i)
            switchedOn[static_cast<std::size_t>(i)] += !coilsBefore[static_cast<std::size_t>(i)] && mapping->tab_bits[i];
        followCoils();
    }
    if (registerWrite) {
        // The outbox reads back what the client just wrote: a new command is executed, and a moved
        // acknowledgement frees slots.
        if (const auto command = outbox.absorb(mapping->tab_registers))
            execute(*command);
        fillRing();  // acknowledged slots are free again
        render();
    }
}

void PlcLineServer::execute(const PlcOutbox::Command& command)
{
    // Every command is recorded. An unknown code gets result -1; the known ones report 0, and only
    // a job data request produces events.
    received.push_back({command.code, command.argument});
    int16_t result = 0;
    switch (static_cast<PlcCommand>(command.code)) {
    case PlcCommand::RequestJobData:
        // The answer goes through the queue, ahead of the line's backlog.
        for (const PlcEvent& e : line.jobDataAgain())
            queued.push_back({PlcMailbox::Slot{}, true, e});
        break;
    case PlcCommand::SetApplicationMode:
    case PlcCommand::SetPiecesPerPackage:
    case PlcCommand::SetScannerInput:
        break;
    default:
        result = -1;
        break;
    }
    outbox.finishCommand(result);
}

void PlcLineServer::stepLine()
{
    // The line holds while it is paused, while events from its last step still wait for ring
    // space, once it has finished, or before its pace is due.
    if (!options.playLine || paused || !backlog.empty() || line.finished() || Clock::now() < nextStep)
        return;
    for (const PlcEvent& e : line.step())
        backlog.push_back(e);
    // The pace counts from when the step ran, so a held line does not catch up in a burst.
    nextStep = Clock::now() + std::chrono::milliseconds(line.options().paceMs);
}

void PlcLineServer::fillRing()
{
    // Queued items always go first, and line events only when nothing is queued; each item takes
    // one free slot.
    while (outbox.freeSlots() > 0 && (!queued.empty() || !backlog.empty())) {
        Outgoing next;
        if (!queued.empty()) {
            next = queued.front();
            queued.pop_front();
        } else {
            next.isEvent = true;
            next.event = backlog.front();
            backlog.pop_front();
        }
        if (next.isEvent) {
            outbox.push(next.event);
            written.push_back(next.event);
            ++eventsCount;
        } else {
            outbox.pushSlot(next.slot);
        }
        // Rendered per slot, so the registers already hold the slot when slotWritten reports its
        // sequence.
        render();
        if (slotWritten)
            slotWritten(outbox.writeSeq());
        // Once eventsCount reaches malformedAfter (say 5), one malformed slot goes to the front of
        // the queue and follows the fifth event if a slot is free. malformedDone limits this to a
        // single slot.
        if (next.isEvent && options.malformedAfter > 0 && !malformedDone && eventsCount >= options.malformedAfter) {
            malformedDone = true;
            queued.push_front({malformedSlot(), false, {}});
        }
    }
}

void PlcLineServer::followCoils()
{
    // Addresses outside 0..kIoPoints-1 read as off and are never written, so an option such as -1
    // disables that input or coil.
    const auto bit = [this](int address) { return address >= 0 && address < kIoPoints ? mapping->tab_bits[address] != 0 : false; };
    const auto set = [this](int address, bool on) {
        if (address >= 0 && address < kIoPoints)
            mapping->tab_input_bits[address] = on ? 1 : 0;
    };
    set(options.runningInput, bit(options.runCoil) && !bit(options.haltCoil));
    set(options.triggerInput, bit(options.triggerCoil));
}

void PlcLineServer::render()
{
    if (mapping)
        outbox.render(mapping->tab_registers);
}

void PlcLineServer::post(const PlcEvent& event)
{
    {
        std::lock_guard lock(mutex);
        queued.push_back({PlcMailbox::Slot{}, true, event});
    }
    wake();
}

void PlcLineServer::postSlot(const PlcMailbox::Slot& slot)
{
    {
        std::lock_guard lock(mutex);
        queued.push_back({slot, false, {}});
    }
    wake();
}

void PlcLineServer::setLinePaused(bool on)
{
    {
        std::lock_guard lock(mutex);
        paused = on;
    }
    wake();
}

void PlcLineServer::dropConnections()
{
    {
        std::lock_guard lock(mutex);
        dropAll = true;
    }
    wake();
}

void PlcLineServer::dropNextAck()
{
    std::lock_guard lock(mutex);
    dropAck = true;
}

void PlcLineServer::setInput(int address, bool on)
{
    std::lock_guard lock(mutex);
    if (address >= 0 && address < kIoPoints)
        mapping->tab_input_bits[address] = on ? 1 : 0;
}

void PlcLineServer::resetSequence(uint16_t seq)
{
    std::lock_guard lock(mutex);
    outbox.resetSequence(seq);
    render();
}

void PlcLineServer::setSlotWritten(std::function<void(uint16_t)> callback)
{
    std::lock_guard lock(mutex);
    slotWritten = std::move(callback);
}

std::vector<PlcEvent> PlcLineServer::eventsWritten() const
{
    std::lock_guard lock(mutex);
    return written;
}

std::vector<PlcEvent> PlcLineServer::eventsWrittenSince(std::size_t first) const
{
    std::lock_guard lock(mutex);
    return first >= written.size() ? std::vector<PlcEvent>{}
                                   : std::vector<PlcEvent>(written.begin() + static_cast<std::ptrdiff_t>(first), written.end());
}

std::size_t PlcLineServer::eventCount() const
{
    std::lock_guard lock(mutex);
    return written.size();
}

std::vector<PlcLineServer::Command> PlcLineServer::commands() const
{
    std::lock_guard lock(mutex);
    return received;
}

uint16_t PlcLineServer::writeSeq() const
{
    std::lock_guard lock(mutex);
    return outbox.writeSeq();
}

uint16_t PlcLineServer::ackSeq() const
{
    std::lock_guard lock(mutex);
    return outbox.ackSeq();
}

bool PlcLineServer::allAcknowledged() const
{
    std::lock_guard lock(mutex);
    // True only when the ring has nothing pending and nothing waits to enter it, whether queued or
    // from the line.
    return outbox.pending() == 0 && queued.empty() && backlog.empty();
}

bool PlcLineServer::lineFinished() const
{
    std::lock_guard lock(mutex);
    // The line counts as finished only once its last step's events have all entered the ring.
    return line.finished() && backlog.empty();
}

bool PlcLineServer::coil(int address) const
{
    std::lock_guard lock(mutex);
    return address >= 0 && address < kIoPoints && mapping->tab_bits[address] != 0;
}

int PlcLineServer::connectionsAccepted() const
{
    std::lock_guard lock(mutex);
    return accepted;
}

int PlcLineServer::coilSwitchedOn(int address) const
{
    std::lock_guard lock(mutex);
    return address >= 0 && address < kIoPoints ? switchedOn[static_cast<std::size_t>(address)] : 0;
}
