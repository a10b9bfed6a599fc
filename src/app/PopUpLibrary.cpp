/*
 * Wraps a QLibrary holding the pop-up entry points. load resolves four function pointers, and each
 * forwarding call runs only when its pointer is set. unload, also run by the destructor, closes
 * the library's windows before unloading it.
 */
#include "PopUpLibrary.h"

#include <QDir>

PopUpLibrary::~PopUpLibrary()
{
    unload();
}

QString PopUpLibrary::fileIn(const QString& pluginDir)
{
    return QDir(pluginDir).filePath(QStringLiteral("libpopup.so"));
}

void PopUpLibrary::load(const QString& filePath, const ReportFn& report)
{
    // Loading again first unloads the previous library, closing its windows.
    unload();
    library.setFileName(filePath);
    // The texts are the station's own, named after the library it always had.
    const QString libraryName = QStringLiteral("popup.dll");
    if (!library.load())
        report(QStringLiteral("Could not load library"), libraryName);

    // Lookups on an unloaded library give null, so a failed load yields five reports: one for the
    // load itself and one for each of the four entry points.
    auto resolve = [this](const char* name) {
        return library.isLoaded() ? library.resolve(name) : nullptr;
    };
    startPopUpFn = reinterpret_cast<StartPopUpFn>(resolve("StartPopUp"));
    if (!startPopUpFn)
        report(QStringLiteral("Could not find function"), QStringLiteral("StartPopUp"));
    stopPopUpFn = reinterpret_cast<StopPopUpFn>(resolve("StopPopUp"));
    if (!stopPopUpFn)
        report(QStringLiteral("Could not find function"), QStringLiteral("StopPopUp"));
    startMsgWndFn = reinterpret_cast<StartMsgWndFn>(resolve("StartMsgWnd"));
    if (!startMsgWndFn)
        report(QStringLiteral("Konnte Funktion in %1 nicht finden").arg(libraryName), QStringLiteral("StartMsgWnd"));
    stopMsgWndFn = reinterpret_cast<StopMsgWndFn>(resolve("StopMsgWnd"));
    if (!stopMsgWndFn)
        report(QStringLiteral("Konnte Funktion in %1 nicht finden").arg(libraryName), QStringLiteral("StopMsgWnd"));
}

void PopUpLibrary::unload()
{
    if (!library.isLoaded())
        return;
    // Its windows run code of the library: they must be gone before the code is.
    if (stopPopUpFn)
        stopPopUpFn(0);
    if (stopMsgWndFn)
        stopMsgWndFn(0);
    startPopUpFn = nullptr;
    stopPopUpFn = nullptr;
    startMsgWndFn = nullptr;
    stopMsgWndFn = nullptr;
    library.unload();
}

void PopUpLibrary::startPopUp(const QString& caption, const QString& text, int type)
{
    // The UTF-8 buffers are temporaries that live only until the call returns.
    if (startPopUpFn)
        startPopUpFn(caption.toUtf8().constData(), text.toUtf8().constData(), type);
}

void PopUpLibrary::stopPopUp()
{
    if (stopPopUpFn)
        stopPopUpFn(0);
}

void PopUpLibrary::startMsgWnd(const QString& caption, const QString& text, int type, int timeoutMs)
{
    if (startMsgWndFn)
        startMsgWndFn(caption.toUtf8().constData(), text.toUtf8().constData(), type, timeoutMs);
}

void PopUpLibrary::stopMsgWnd()
{
    if (stopMsgWndFn)
        stopMsgWndFn(0);
}
