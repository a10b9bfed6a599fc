#pragma once
// Start-up continues where the last run stopped: the state file is loaded into the intake
// list and the queue is rebuilt from its open entries, without adding anything to the list
// or writing the file again. A stack that was being handed over to the database when the
// station stopped is a finished pallet, not the running stack.
class CPrintList;
class IntakeQueue;
struct StationServices;

class QueueRestore {
public:
    QueueRestore(const StationServices& services, IntakeQueue& queue);

    // Load the state file and rebuild the queue. True
    // when the file held a pallet whose hand-over to the database was cut short (it carries
    // a hand-over id): it went into the outbox, to be handed over from there.
    bool LoadState();
    void RestoreQueue();

private:
    bool KeepInterruptedHandOver(CPrintList& loaded);

    const StationServices& s;
    IntakeQueue& queue;
};
