#pragma once
// The one way marking data reaches the inkjet: the rule that skips a transfer of the same
// package data, the 4-second retry while the M600 is still initialising, and the I/O
// board's input that triggers the M600 or reports a marked package.
#include "BarcodeFields.h"

#include <QString>

#include <cstdint>
#include <functional>

class M600Control;
class StationView;
struct ProductionRecord;
struct StationServices;

class InkjetDispatch {
public:
    static constexpr int kRetryMs = 4000;
    // The progress code the M600 display counts as one more wait.
    static constexpr int32_t kWaitingForM600 = 100;
    // Characters of the code text that identify a package (date and quarter hour).
    static constexpr std::size_t kComparedCodeChars = 8;

    InkjetDispatch(const StationServices& services, StationView& view, M600Control& m600);

    // Hands record to the inkjet unless it carries the package data sent last (force or
    // resendLayout override that). Always 1.
    int SendToInkjet(const ProductionRecord& record, bool force);
    // The usual call: the job record.
    void SendToInkjet(bool force);
    // Timer 43: the current record, forced.
    void OnRetryTimer();
    // Notification 1 of the I/O board.
    void OnChannelChanged(int16_t channel, int16_t value);

    // Batch, the first 8 characters of the code text and the code digit decide.
    static bool SameData(const BarcodeFields& a, const BarcodeFields& b);

    const BarcodeFields& lastSentFields() const { return lastSent; }
    bool statusReadToggle() const { return statusToggle; }

    // The last transfer was refused by the printer.
    bool lastTransferFailed() const { return sendFailed; }

private:
    void status(const char* text);
    void ShowFailure();

    const StationServices& s;
    StationView& view;
    M600Control& m600;  // shows the wait for its initialisation
    // Zero at start, so the first transfer always happens.
    BarcodeFields lastSent;
    // Every second skipped transfer asks the M600 for its messages.
    bool statusToggle = false;
    bool sendFailed = false;
};
