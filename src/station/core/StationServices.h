#pragma once
// The shared parts of the station that every area works with: the production state, the
// settings, the form, the operator, the frame, the timers and the clock, the owner of the
// state files, the device components, the machine control, the presenter and the queue.
// CTessanoView builds it once and hands it to each area, so a new shared dependency is
// added here and nowhere else.
#include <functional>

class CSettings;
class ClockPort;
class FormModel;
class FormPresenter;
class FramePort;
class MachineControl;
class OperatorUi;
class PrintPort;
class ProductionState;
class QueueModel;
class StateFiles;
class StationComponents;
class TimerPort;
struct InkJetParams;

struct StationServices {
    ProductionState& state;
    CSettings& settings;
    InkJetParams& inkJetParams;   // the station's MachineRecord lives here
    bool& emergencyMode;          // application-wide emergency mode ("NOTFALLMODUS")
    FormModel& form;
    OperatorUi& ui;
    FramePort* frame;             // null: the form has no main frame
    TimerPort& timers;
    const ClockPort& clock;
    StateFiles& files;            // the state file, the backup and what reads them back
    StationComponents& components;
    MachineControl& machine;
    FormPresenter& presenter;
    QueueModel& queue;            // the on-screen queue
    PrintPort* printPort;         // null: nothing can be printed
    // Write the main sections of the settings (an operator's change on the form), or all of
    // them with the inkjet section (the administrator saved). Empty: nothing is written.
    std::function<void()> saveSettings;
    std::function<void()> saveAllSettings;
};
