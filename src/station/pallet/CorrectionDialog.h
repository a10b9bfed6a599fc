#pragma once
// "Liste der zu druckenden Chargen": before a pallet ticket prints, the operator checks the
// done packages of the list and corrects their counts ("Mengenangabe ändern").
#include "OperatorUi.h"

#include <QString>

#include <optional>
#include <vector>

class CPrintList;
class PackageQueue;
class ProductionState;

class CorrectionDialog {
public:
    // Counts outside this range are not taken from the quantity field.
    static constexpr int kMaxQuantity = 9999;

    CorrectionDialog(ProductionState& state, OperatorUi& ui, PackageQueue& packages);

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

    ProductionState& state;
    OperatorUi& ui;
    PackageQueue& packages;
};
