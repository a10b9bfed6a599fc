#pragma once
// The end of a pallet: the stack is archived in the backup file, the stack list and the
// queue are emptied and the job data cleared, so that the next barcode starts a job again.
// Also the switch between "Ablage 1" and "Ablage 2" and the stock-receipt mode.
class LabelPrinting;
class StationView;
struct StationServices;

class PalletChange {
public:
    PalletChange(const StationServices& services, StationView& view, LabelPrinting& labels);

    // "P&alettenwechsel" (ask: question before unprinted packages are discarded), and the
    // change without question at the end of a printed pallet ticket.
    void ChangePallet(bool ask);
    // The intake list goes to the backup file (through lastPrintedList) and is emptied.
    // False when the backup could not be written: the stack then stays as it is.
    bool ArchiveToBackup();
    // "Ablage X".
    void SwitchAblage();
    // "Lagerzugang" / "Nur VP".
    void ToggleStockReceipt();

private:
    void ClearJobData();
    void ShowStockReceipt();

    const StationServices& s;
    StationView& view;
    LabelPrinting& labels;  // told of every pallet change
};
