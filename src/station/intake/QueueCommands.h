#pragma once
// What moves packages through and out of the queue: a package marked by the machine, the
// marked queue entry deleted, the last marked package taken back, the test key; and the
// operator's fields "Verpackungseinheit" and "Verzögerung" and the "Z" button.
#include "Commands.h"

#include <QString>

#include <cstdint>

class BarcodeIntake;
class StationView;
struct StationServices;

class QueueCommands {
public:
    // "Verpackungseinheit" when the operator leaves it: 0, or 10 to 150 plates.
    static constexpr int kMinPlates = 10;
    static constexpr int kMaxPlates = 150;
    static constexpr int kM600InitDelayMs = 4000;

    QueueCommands(const StationServices& services, StationView& view, BarcodeIntake& intake);

    // A package has been marked (Ctrl+Shift+F12, PLC, I/O board): the oldest in the queue.
    void OnPackageDone();
    // This package has been marked (its label is printed). Nothing happens when it is no
    // longer open on the intake list: a package taken out of the queue or archived with its
    // pallet meanwhile must not count, nor may another package count in its place.
    void OnPackageDone(int sequenceNo);

    // "Markierten löschen" (Del).
    void DeleteMarked();
    CommandState DeleteMarkedState() const;
    // "Zuletzt bedruckten löschen" (F7).
    void DeleteLastPrinted();
    CommandState DeleteLastPrintedState() const;
    // Test key (Ctrl+Alt+F12): one package more.
    void SimulatePackage();

    // "Verpackungseinheit".
    void OnPackUnitEdited(const QString& text);
    void OnPackUnitLeft();
    // "Verzögerung".
    void OnDelaySelected(int index);
    // The "Z" button: reload the station's supplementary texts.
    void ReloadSupplementTexts();

private:
    bool KeepsMarkedRows() const;
    // The entry is marked done (or the last one counts once more), counted and saved; the
    // inkjet gets the next open package.
    void CountDone(int sequenceNo);

    const StationServices& s;
    StationView& view;
    // The test key on a scanner-fed station counts as a no-read of the scanner.
    BarcodeIntake& intake;
};
