/*
 * Builds the correction dialog's request from the done entries of a print list and writes each
 * count the operator accepts back into the entry its row points at. Counts change in two ways: row
 * by row through the quantity dialog while the dialog is open, or as corrected rows handed back
 * when it closes. Rows carry the entry's index in the list, so the dialog never needs the list
 * itself. After the dialog, any change to the running intake list is saved to the state file
 * unless archiving is on.
 */
#include "PrintListCorrection.h"

#include "CPrintList.h"
#include "Latin1.h"
#include "StateFiles.h"
#include "StationServices.h"
#include "ProductionState.h"

#include <algorithm>
#include <climits>

PrintListCorrection::PrintListCorrection(const StationServices& services) : s(services) {}

QString PrintListCorrection::Caption(int stackIndex)
{
    return QStringLiteral("Liste der Chargen für Ablage%1").arg(stackIndex + 1);
}

QString PrintListCorrection::CountText(int count)
{
    // A field width of 2 pads on the left with spaces, so 5 gives "-  5 -" and 123 gives "- 123
    // -".
    return QStringLiteral("- %1 -").arg(count, 2);
}

int PrintListCorrection::Sum(const std::vector<CorrectionRow>& rows)
{
    // Summing in long long and clamping keeps many large counts from overflowing int.
    long long sum = 0;
    for (const CorrectionRow& row : rows)
        sum += row.packageCount;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

bool PrintListCorrection::Run(CPrintList& list)
{
    if (list.entries.empty())
        return false;
    CorrectionRequest request;
    request.stackIndex = list.stackIndex;
    request.articleText = fromFixed(list.articleText);
    request.articleNumber = fromFixed(list.articleNumber);
    // Only done entries get a row, and entryIndex keeps their place in list.entries: with entries
    // 0 and 2 done, the rows carry entryIndex 0 and 2.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const BarcodeFields& entry = list.entries[i];
        if (entry.done != 0)
            request.rows.push_back({static_cast<int>(i), fromFixed(entry.codeText), entry.packageCount});
    }
    // The quantity callback edits this working copy, while request.rows keeps the counts as first
    // shown; the callback holds references to rows and list, so it is only valid during this call.
    std::vector<CorrectionRow> rows = request.rows;
    request.changeQuantity = [this, &list, &rows](int row) { return ChangeQuantity(list, rows, row); };

    const std::optional<std::vector<CorrectionRow>> result = s.ui.correctionList(request);
    bool changed = false;
    if (result) {
        // A dialog may also hand back corrected counts; only rows of done entries count.
        for (const CorrectionRow& row : *result)
            changed = TakeCount(list, row) || changed;
    }
    // A count changed through the quantity dialog is already in the list, so it is found by
    // comparing the working copy with the rows as shown, matched by entryIndex rather than by
    // position.
    const bool edited = std::any_of(rows.begin(), rows.end(), [&request](const CorrectionRow& r) {
        const auto it = std::find_if(request.rows.begin(), request.rows.end(),
                                     [&r](const CorrectionRow& o) { return o.entryIndex == r.entryIndex; });
        return it != request.rows.end() && it->packageCount != r.packageCount;
    });
    if (changed || edited)
        SaveIfRunning(list);
    // True only for OK; a cancelled dialog still keeps, and saves, counts already changed through
    // the quantity dialog.
    return result.has_value();
}

std::optional<int> PrintListCorrection::ChangeQuantity(CPrintList& list, std::vector<CorrectionRow>& rows, int row)
{
    // An out-of-range row or entry index, a cancelled quantity dialog or a count outside
    // 0..kMaxQuantity gives nullopt and leaves list and row unchanged.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return std::nullopt;
    CorrectionRow& r = rows[static_cast<std::size_t>(row)];
    if (r.entryIndex < 0 || static_cast<std::size_t>(r.entryIndex) >= list.entries.size())
        return std::nullopt;
    const std::optional<int> count = s.ui.quantityDialog(QuantityRequest{r.codeText, r.packageCount});
    if (!count || *count < 0 || *count > kMaxQuantity)
        return std::nullopt;
    // Both the entry and the working row get the count, so the comparison in Run sees the edit.
    list.entries[static_cast<std::size_t>(r.entryIndex)].packageCount = *count;
    r.packageCount = *count;
    return *count;
}

bool PrintListCorrection::TakeCount(CPrintList& list, const CorrectionRow& row)
{
    if (row.entryIndex < 0 || static_cast<std::size_t>(row.entryIndex) >= list.entries.size())
        return false;
    if (row.packageCount < 0 || row.packageCount > kMaxQuantity)
        return false;
    BarcodeFields& entry = list.entries[static_cast<std::size_t>(row.entryIndex)];
    // Entries not done and unchanged counts give false, so only real changes make Run save.
    if (entry.done == 0 || entry.packageCount == row.packageCount)
        return false;
    entry.packageCount = row.packageCount;
    return true;
}

void PrintListCorrection::SaveIfRunning(const CPrintList& list)
{
    // The state file holds the running stack; its corrected counts survive a restart.
    if (&list == s.state.intakeList && !s.state.archiving)
        s.files.Save();
}
