// Only the message-window half of the pop-up library.
#include "TessanoPopUp.h"

extern "C" {

TessanoPopUpHandle StartMsgWnd(const char*, const char*, int, int)
{
    return 0;
}

int StopMsgWnd(TessanoPopUpHandle)
{
    return 0;
}

}
