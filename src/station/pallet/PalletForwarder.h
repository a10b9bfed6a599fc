#pragma once
// Pallets that were finished while the database refused them or could not be reached wait
// in the outbox; this hands them over once it is back: in the order they were finished,
// each stored once (its hand-over id makes a repetition harmless), its final ticket printed
// with the pallet number the database gave, and only then taken out of the outbox.
class PrintJob;
class StationView;
struct StationServices;

class PalletForwarder {
public:
    static constexpr int kRetryMs = 30000;

    PalletForwarder(const StationServices& services, StationView& view, PrintJob& printJob);

    // Hands over what waits, as long as the database takes it and the tickets print.
    void Forward();
    // Timer 51: the next try.
    void OnRetryTimer();
    // The number of waiting pallets in the link pane.
    void ShowWaiting();
    // The clock's second: the link pane, and the next try for pallets that wait while the
    // database is there.
    void Watch();

private:
    const StationServices& s;
    StationView& view;
    PrintJob& printJob;
    bool forwarding = false;
    int shown = -1;
};
