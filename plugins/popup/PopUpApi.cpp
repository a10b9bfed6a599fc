// The C entry points; see TessanoPopUp.h for the contract.
#include "TessanoPopUp.h"

#include "PopUpRegistry.h"

#include <QString>

#include <cstring>

namespace {

constexpr std::size_t kMaxTextBytes = 4096;

QString textOf(const char* utf8)
{
    if (!utf8)
        return {};
    return QString::fromUtf8(utf8, static_cast<qsizetype>(strnlen(utf8, kMaxTextBytes)));
}

// The library's windows, closed when the library is unloaded.
PopUpRegistry& registry()
{
    static PopUpRegistry windows;
    return windows;
}

} // namespace

extern "C" {

TessanoPopUpHandle StartPopUp(const char* caption, const char* text, int type)
{
    return registry().openPopUp(textOf(caption), textOf(text), type);
}

int StopPopUp(TessanoPopUpHandle handle)
{
    return registry().closePopUp(handle);
}

TessanoPopUpHandle StartMsgWnd(const char* caption, const char* text, int type, int timeoutMs)
{
    return registry().openMessage(textOf(caption), textOf(text), type, timeoutMs);
}

int StopMsgWnd(TessanoPopUpHandle handle)
{
    return registry().closeMessages(handle);
}

} // extern "C"
