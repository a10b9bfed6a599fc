#pragma once
// Start-up continues where the last run stopped: the state file is loaded into the intake
// list and the queue is rebuilt from its open entries, without adding anything to the list
// or writing the file again.
class IntakeQueue;
struct StationServices;

class QueueRestore {
public:
    QueueRestore(const StationServices& services, IntakeQueue& queue);

    // Load the state file and rebuild the queue; only on stations fed by the scanner.
    void LoadState();
    void RestoreQueue();

private:
    const StationServices& s;
    IntakeQueue& queue;
};
