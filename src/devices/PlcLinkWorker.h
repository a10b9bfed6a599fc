#pragma once
// The station's side of the PLC's register map (PlcMailbox), on the link's worker thread.
// Each poll reads the header; new event slots are read in order and handed over as one
// batch; the acknowledge register is written once the owner reports the batch handled, so
// an event the station has not acted on is never acknowledged. Across a reconnect the
// worker remembers what it has handed over and does not hand it over again; after a
// restart of the station it starts from the PLC's acknowledge register. Commands wait in
// a queue (one per command, the newest argument wins) and go out one at a time.
#include "ModbusLink.h"
#include "PlcMailbox.h"

#include <QList>
#include <QMetaType>

#include <deque>

struct PlcLinkItem {
    uint16_t seq = 0;
    PlcEvent event;
    QString error;  // a malformed slot: reported, not delivered
};
Q_DECLARE_METATYPE(PlcLinkItem)

class PlcLinkWorker final : public ModbusLink {
    Q_OBJECT
public:
    explicit PlcLinkWorker(const ModbusConfig& config, QObject* parent = nullptr);

    // Both are called on the worker's thread.
    void command(PlcCommand code, int32_t argument);
    // Every event up to `seq` has been handled by the station.
    void handled(uint16_t seq);

signals:
    void eventsRead(const QList<PlcLinkItem>& items);
    void jobCodeRead(int16_t quarterHour, int32_t timeCode);
    void protocolError(const QString& text);

protected:
    bool connected(modbus_t* ctx) override;
    bool poll(modbus_t* ctx) override;

private:
    struct Command {
        PlcCommand code;
        int32_t argument;
    };

    bool readHeader(modbus_t* ctx, PlcMailbox::Header& header);
    bool process(modbus_t* ctx, const PlcMailbox::Header& header);
    bool writeAck(modbus_t* ctx);
    bool sendCommand(modbus_t* ctx);
    bool readEvents(modbus_t* ctx, const PlcMailbox::Header& header);
    void report(const QString& text);

    std::deque<Command> commands;
    uint16_t delivered = 0;   // newest event handed over
    uint16_t handledSeq = 0;  // newest event the station has handled
    uint16_t plcAck = 0;      // what the PLC's acknowledge register holds
    bool positionKnown = false;
    uint16_t commandSeq = 0;
    bool commandBusy = false;
    bool jobCodeKnown = false;
    int16_t jobQuarterHour = 0;
    int32_t jobTimeCode = 0;
    QString lastReport;
};
