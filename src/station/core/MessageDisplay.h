#pragma once
// ShowMessage: on a station that runs from the PLC a message becomes a timed pop-up, so an
// unattended line never waits for a click; elsewhere it is a modal box.
#include <QString>

class OperatorUi;
class TimerPort;

class MessageDisplay {
public:
    static constexpr int kPopUpTimer = 48;
    static constexpr int kStopMessageMs = 40000;
    static constexpr int kOtherMessageMs = 2000;

    MessageDisplay(OperatorUi& ui, TimerPort& timers);

    // Pop-up when forcePopUp or plcMode is set (returns msgbox::IdOk at once), otherwise
    // the box's answer.
    int Show(const QString& text, const QString& caption, int type, bool forcePopUp, bool plcMode);
    // Timer 48: closes the pop-up. Harmless when none is shown, so the timer keeps running.
    void OnPopUpTimer();

private:
    OperatorUi& ui;
    TimerPort& timers;
};
