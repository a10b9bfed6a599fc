/*
 * Keeps at most one pop-up window and any number of timed message windows, each handed out under a
 * handle taken from a running counter. Every call works only on the thread of a QApplication and
 * returns 0 anywhere else. A dismissed window deletes itself later; the registry holds windows
 * through QPointer guards that go null when that happens, and forgetClosed drops such message
 * entries before a new one is added. Closing deletes at once, and the destructor closes
 * everything, so no window outlives the library. place() stacks each new window above the visible
 * ones in the bottom-right corner.
 */
#include "PopUpRegistry.h"

#include "PopUpWindow.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

namespace {
constexpr int kDefaultTimeoutMs = 5000;
constexpr int kMaxTimeoutMs = 600000;
constexpr int kMargin = 16;
} // namespace

PopUpRegistry::~PopUpRegistry()
{
    // Windows whose code lives in this library must not outlive it. Without an application
    // (process exit) there is nothing left that could still draw them.
    if (!canShowWindows())
        return;
    closePopUp(0);
    closeMessages(0);
}

bool PopUpRegistry::canShowWindows()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

std::uintptr_t PopUpRegistry::openPopUp(const QString& caption, const QString& text, int type)
{
    if (!canShowWindows())
        return 0;
    // Opening a pop-up replaces the one shown before.
    closePopUp(0);
    auto* window = new PopUpWindow(caption, text, type);
    const std::uintptr_t handle = nextHandle++;
    QObject::connect(window, &PopUpWindow::dismissed, window, &QObject::deleteLater);
    popUp = window;
    popUpHandle = handle;
    place(window);
    window->show();
    return handle;
}

int PopUpRegistry::closePopUp(std::uintptr_t handle)
{
    // Handle 0 closes whatever pop-up is open; any other handle that is not the current one leaves
    // it open and returns 0.
    if (!canShowWindows() || !popUp || (handle != 0 && handle != popUpHandle))
        return 0;
    // Deleted at once (not later): the library may be unloaded right after this call.
    delete popUp.data();
    popUpHandle = 0;
    return 1;
}

std::uintptr_t PopUpRegistry::openMessage(const QString& caption, const QString& text, int type,
                                          int timeoutMs)
{
    if (!canShowWindows())
        return 0;
    forgetClosed();
    // A timeout below 1 ms becomes 5000 ms, and one above 600000 ms is cut to 600000.
    if (timeoutMs < 1)
        timeoutMs = kDefaultTimeoutMs;
    if (timeoutMs > kMaxTimeoutMs)
        timeoutMs = kMaxTimeoutMs;
    auto* window = new PopUpWindow(caption, text, type);
    const std::uintptr_t handle = nextHandle++;
    QObject::connect(window, &PopUpWindow::dismissed, window, &QObject::deleteLater);
    messages.emplace(handle, window);
    place(window);
    window->show();
    window->expireAfter(timeoutMs);
    return handle;
}

int PopUpRegistry::closeMessages(std::uintptr_t handle)
{
    if (!canShowWindows())
        return 0;
    int closed = 0;
    for (auto it = messages.begin(); it != messages.end();) {
        if (handle == 0 || it->first == handle) {
            // A window that has already deleted itself is erased without being counted.
            if (it->second) {
                delete it->second.data();
                ++closed;
            }
            it = messages.erase(it);
        } else {
            ++it;
        }
    }
    return closed;
}

// Bottom-right corner of the screen; each further window sits above the ones already shown.
void PopUpRegistry::place(PopUpWindow* window) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Starts one margin above the screen bottom. Each visible window moves it to 8 pixels above
    // that window's top: a window with its top at 900 brings it down to 892.
    int bottom = area.bottom() - kMargin;
    auto stackAbove = [&](const QPointer<PopUpWindow>& other) {
        if (other && other != window && other->isVisible())
            bottom = std::min(bottom, other->geometry().top() - 8);
    };
    stackAbove(popUp);
    for (const auto& [handle, other] : messages)
        stackAbove(other);
    const QSize size = window->sizeHint();
    window->resize(size);
    // The max keeps the top edge on the screen when the stack grows taller than the area.
    window->move(area.right() - kMargin - size.width(), std::max(area.top(), bottom - size.height()));
}

void PopUpRegistry::forgetClosed()
{
    // Erases the entries of message windows that have already deleted themselves, so the map does
    // not keep growing.
    for (auto it = messages.begin(); it != messages.end();)
        it = it->second ? std::next(it) : messages.erase(it);
}
