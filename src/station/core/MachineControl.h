#pragma once
// The packing machine's run enable, switched through the relay card (RelaisType 1) or the
// digital I/O board (RelaisType 2). Every call checks that the device is bound; with any
// other relay type nothing is switched.
#include "Commands.h"

class CSettings;
class CRelais;
class CAPCI1500;

class MachineControl {
public:
    MachineControl(const CSettings& settings, CRelais& relais, CAPCI1500& ioBoard);

    void HaltMachine();
    void StopProduction();
    void StartProduction();
    bool IsRunning() const;
    // F8: stop when running, start otherwise.
    void ToggleProduction();
    // F8's menu entry: disabled and empty without a relay type, else start or stop text.
    CommandState ToggleCommandState() const;

private:
    enum class Driver { None, Relais, IoBoard };
    // The device the configured relay type names, when it is bound.
    Driver driver() const;

    const CSettings& settings;
    CRelais& relais;
    CAPCI1500& ioBoard;
};
