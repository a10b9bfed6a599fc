#pragma once
// The label printer of a station without inkjet: every package that enters the queue gets a
// label, and the label completes the package. The port is opened for each label and closed
// 100 ms after it, when the printer has had its data; then the package counts as marked.
// A package whose label did not get out stays in the queue unmarked, the status line and the
// link pane say why, and the next package tries the port again. Also here: the port checked
// at start, the label after a typed batch number, the printer told of every pallet change,
// and the port closed when the form goes.
//
// The pause is a scheduled continuation, so packages may arrive while a label is in it; they
// wait and get their labels in order, each with its own open, pause and close.
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class CPrintList;
class CSettings;
class StationView;
struct BarcodeFields;
struct StationServices;

class LabelPrinting {
public:
    // Line settings handed to OpenPort, always.
    static constexpr int16_t kBaudRate = 9600;
    static constexpr int16_t kStopBits = 1;
    static constexpr int16_t kDataBits = 8;
    // The printer's time with a label before its port is closed.
    static constexpr int kPauseMs = 100;
    // "Zebra Print PN": the label carries the process order line.
    static constexpr int kPartNumberFlag = 8;
    // The inkjet port byte that asks for a pop-up after every label.
    static constexpr int kPopUpPort = 5;

    LabelPrinting(const StationServices& services, StationView& view);
    ~LabelPrinting();
    LabelPrinting(const LabelPrinting&) = delete;
    LabelPrinting& operator=(const LabelPrinting&) = delete;

    // Labels are printed only with a label printer and no inkjet (both as found at start).
    bool InUse() const;
    // The type code of a package's label: "Zebra Type" in the low 16 bits, with the part
    // number flag when "Zebra Print PN" is set.
    static int16_t TypeCode(const CSettings& settings);

    // Start-up: the component is shown only on a label station; there its port is opened
    // once, to see that the printer answers, and closed again.
    void SetUp();
    // A row for `fields` has been appended to the queue: its label. Nothing while the queue is
    // rebuilt from the state file, for an entry without a sequence number, or off a label
    // station.
    void OnQueued(const BarcodeFields& fields);
    // The operator typed a new batch number: a label of the current record with "Zebra Type"
    // alone, on the port as it is; no package counts as marked by it.
    void OnBatchTyped();
    // Before a pallet change archives the stack: a label in its pause is finished now, so its
    // package goes onto the pallet as marked.
    void FinishPending();
    // The pallet change: labels still waiting went with the queue, and the printer is told.
    // False off a label station (an inkjet is initialised instead).
    bool OnPalletChange();
    // The form goes away: a label in its pause is finished, an open port is closed.
    void OnDestroy();
    // The component could not get labels to the printer.
    void OnPortFailure(const QString& text);

    // Packages waiting for their label behind the one in its pause.
    std::size_t waitingCount() const { return waiting.size(); }
    bool labelInPause() const { return inPause.has_value(); }

private:
    struct Package {
        const CPrintList* list = nullptr;  // the stack it was queued on
        int sequenceNo = 0;
    };
    struct Printed {
        Package package;
        QString code;
        unsigned pallet = 0;  // palletCount when it was printed
        unsigned serial = 0;  // which label the continuation belongs to
    };

    void PrintWaiting();
    void PrintFor(const Package& package);
    // Ends the label in its pause: pop-up, port closed, package marked.
    void Complete();
    int16_t OpenPort();
    void ClosePort();
    void NotPrinted(const QString& code, const QString& status, const QString& link, const QString& reason);
    void ShowLink(const QString& text);

    const StationServices& s;
    StationView& view;
    std::deque<Package> waiting;
    std::optional<Printed> inPause;
    unsigned palletCount = 0;
    unsigned labelSerial = 0;
    bool linkShown = false;
    bool resumeScheduled = false;
    // The port number cell whose address OpenPort receives; "EtiketPort" before every open.
    int32_t portNumber = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // guards the scheduled continuations
};
