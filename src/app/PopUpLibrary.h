#pragma once
// The pop-up library, loaded at start-up and resolved by its entry-point names. A missing
// library or entry point is reported once; the calls whose entry point is missing do
// nothing afterwards.
#include "TessanoPopUp.h"

#include <QLibrary>
#include <QString>

#include <functional>

class PopUpLibrary {
public:
    // Receives each load failure as message text and caption, in the order they occur.
    using ReportFn = std::function<void(const QString& text, const QString& caption)>;

    PopUpLibrary() = default;
    PopUpLibrary(const PopUpLibrary&) = delete;
    PopUpLibrary& operator=(const PopUpLibrary&) = delete;
    ~PopUpLibrary();

    // The library file in pluginDir: libpopup.so.
    static QString fileIn(const QString& pluginDir);

    // Loads the library and looks up StartPopUp, StopPopUp, StartMsgWnd, StopMsgWnd.
    void load(const QString& filePath, const ReportFn& report);
    // Closes whatever the library still shows, then unloads it.
    void unload();
    bool isLoaded() const { return library.isLoaded(); }

    void startPopUp(const QString& caption, const QString& text, int type);
    void stopPopUp();
    void startMsgWnd(const QString& caption, const QString& text, int type, int timeoutMs = 0);
    void stopMsgWnd();

    bool hasStartPopUp() const { return startPopUpFn != nullptr; }
    bool hasStopPopUp() const { return stopPopUpFn != nullptr; }
    bool hasStartMsgWnd() const { return startMsgWndFn != nullptr; }
    bool hasStopMsgWnd() const { return stopMsgWndFn != nullptr; }

private:
    QLibrary library;
    StartPopUpFn startPopUpFn = nullptr;
    StopPopUpFn stopPopUpFn = nullptr;
    StartMsgWndFn startMsgWndFn = nullptr;
    StopMsgWndFn stopMsgWndFn = nullptr;
};
