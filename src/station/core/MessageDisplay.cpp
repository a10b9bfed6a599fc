#include "MessageDisplay.h"

#include "OperatorUi.h"
#include "TimerPort.h"

MessageDisplay::MessageDisplay(OperatorUi& operatorUi, TimerPort& timerPort)
    : ui(operatorUi), timers(timerPort)
{
}

int MessageDisplay::Show(const QString& text, const QString& caption, int type, bool forcePopUp,
                         bool plcMode)
{
    if (!(forcePopUp || plcMode))
        return ui.messageBox(text, caption, type);
    ui.popUp(PopUpCall::StartPopUp, caption, text);
    // A stop message stays long enough to be seen by someone walking up to the line.
    timers.start(kPopUpTimer, type == msgbox::Stop ? kStopMessageMs : kOtherMessageMs);
    ui.sound(type);
    return msgbox::IdOk;
}

void MessageDisplay::OnPopUpTimer()
{
    ui.popUp(PopUpCall::StopPopUp);
}
