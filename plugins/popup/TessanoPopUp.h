#pragma once
/*
 * Entry points of the pop-up library (libpopup.so). The station loads the library at start
 * and resolves these names; every entry point is optional for the caller.
 *
 * All calls must come from the thread that runs the QApplication. Texts are zero-terminated
 * UTF-8; null texts count as empty, and each text is cut at 4096 bytes.
 * `type` is a message-box style: 16 stop, 32 question, 48 exclamation, 64 information
 * (the low four bits, the buttons, are ignored); it picks the icon and the colour.
 *
 * StartPopUp   opens the pop-up: a frameless, always-on-top notice in the bottom-right corner
 *              of the screen that does not take the focus. It stays until StopPopUp or a
 *              click on it. Only one pop-up is shown at a time: a new one replaces the old.
 *              Returns the pop-up's handle, or 0 when no window can be shown (no
 *              QApplication, wrong thread).
 * StopPopUp    closes the pop-up with that handle; 0 closes whichever pop-up is open.
 *              Returns 1 when a pop-up was closed, else 0 (closing twice is harmless).
 * StartMsgWnd  opens a message window of the same look that closes itself after
 *              `timeoutMs` milliseconds (values below 1 mean 5000, values above 600000 are
 *              cut to 600000). Several may be open at once. Returns its handle or 0.
 * StopMsgWnd   closes the message window with that handle; 0 closes all of them.
 *              Returns the number of windows closed.
 */
#include <stdint.h>

#if defined(__GNUC__)
#define TESSANO_POPUP_EXPORT __attribute__((visibility("default")))
#else
#define TESSANO_POPUP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t TessanoPopUpHandle;

TESSANO_POPUP_EXPORT TessanoPopUpHandle StartPopUp(const char* caption, const char* text, int type);
TESSANO_POPUP_EXPORT int StopPopUp(TessanoPopUpHandle handle);
TESSANO_POPUP_EXPORT TessanoPopUpHandle StartMsgWnd(const char* caption, const char* text, int type,
                                                    int timeoutMs);
TESSANO_POPUP_EXPORT int StopMsgWnd(TessanoPopUpHandle handle);

typedef TessanoPopUpHandle (*StartPopUpFn)(const char*, const char*, int);
typedef int (*StopPopUpFn)(TessanoPopUpHandle);
typedef TessanoPopUpHandle (*StartMsgWndFn)(const char*, const char*, int, int);
typedef int (*StopMsgWndFn)(TessanoPopUpHandle);

#ifdef __cplusplus
}
#endif
