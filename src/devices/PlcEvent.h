#pragma once
// One notification of the PLC link as the line's PLC reports it: the event code (the
// notification number) and the arguments that code carries. The fields an event does not
// use stay at their defaults.
#include <QString>

#include <cstdint>

class SimaticComponent;

struct PlcEvent {
    int code = 0;             // SimaticNotification, 1..12
    int16_t quarterHour = 0;  // events 1, 2, 3
    int32_t timeCode = 0;     // events 1, 2, 3: YYMMDDNN
    int32_t count = 0;        // events 2, 4, 5 (16 bit) and 6, 7
    int32_t jobNumber = 0;    // event 1
    QString batch;            // event 10; null when the PLC sends none

    static PlcEvent newJob(int32_t job, int16_t quarterHour, int32_t timeCode);
    static PlcEvent timed(int code, int16_t quarterHour, int32_t timeCode, int32_t count = 0);
    static PlcEvent counted(int code, int32_t count);
    static PlcEvent plain(int code);
    static PlcEvent batchNumber(const QString& batch);

    // Raises the matching notification of `plc`; an unknown code raises none (false).
    bool emitOn(SimaticComponent& plc) const;
    // A short text for logs and test messages, e.g. "3(40,24030503)".
    QString describe() const;

    friend bool operator==(const PlcEvent&, const PlcEvent&) = default;
};
