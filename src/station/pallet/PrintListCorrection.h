#pragma once
// The correction of a list before its pallet ticket prints: the operator checks the done
// packages in "Liste der zu druckenden Chargen" and corrects their counts ("Mengenangabe
// ändern"); corrected counts of the running stack are saved at once.
#include "OperatorUi.h"

#include <QString>

#include <optional>
#include <vector>

class CPrintList;
struct StationServices;

class PrintListCorrection {
public:
    // Counts outside this range are not taken from the quantity field.
    static constexpr int kMaxQuantity = 9999;

    explicit PrintListCorrection(const StationServices& services);

    // Shows the done entries of `list`; true when closed with OK (the print goes on).
    // An empty list ends at once with false.
    bool Run(CPrintList& list);

    // "Liste der Chargen für Ablage%d".
    static QString Caption(int stackIndex);
    // The count column: "- %2d -".
    static QString CountText(int count);
    // "Summe:" of the rows.
    static int Sum(const std::vector<CorrectionRow>& rows);

private:
    std::optional<int> ChangeQuantity(CPrintList& list, std::vector<CorrectionRow>& rows, int row);
    bool TakeCount(CPrintList& list, const CorrectionRow& row);
    void SaveIfRunning(const CPrintList& list);

    const StationServices& s;
};
