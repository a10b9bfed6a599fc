#pragma once
// The windows the library has open, by handle. The library keeps one registry for its
// lifetime; it closes what is still open when the library is unloaded.
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>

class PopUpWindow;

class PopUpRegistry {
public:
    PopUpRegistry() = default;
    PopUpRegistry(const PopUpRegistry&) = delete;
    PopUpRegistry& operator=(const PopUpRegistry&) = delete;
    ~PopUpRegistry();

    // 0 when no window can be shown here (no widget application, or not its thread).
    std::uintptr_t openPopUp(const QString& caption, const QString& text, int type);
    int closePopUp(std::uintptr_t handle);
    std::uintptr_t openMessage(const QString& caption, const QString& text, int type, int timeoutMs);
    int closeMessages(std::uintptr_t handle);

private:
    static bool canShowWindows();
    void place(PopUpWindow* window) const;
    void forgetClosed();

    std::uintptr_t nextHandle = 1;
    std::uintptr_t popUpHandle = 0;
    QPointer<PopUpWindow> popUp;
    std::map<std::uintptr_t, QPointer<PopUpWindow>> messages;
};
