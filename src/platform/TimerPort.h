#pragma once
// Numbered timers and one-off delays. The application implements it with QTimer; tests
// use a fake that fires on demand, so nothing waits for real time.
#include <functional>

class TimerPort {
public:
    virtual ~TimerPort() = default;
    // Starts (or restarts) the repeating timer `id`; each expiry calls the handler given to
    // setHandler with that id.
    virtual void start(int id, int ms) = 0;
    virtual void stop(int id) = 0;
    virtual bool isActive(int id) const = 0;
    // Runs `then` once, `ms` milliseconds from now, on the UI thread.
    virtual void after(int ms, std::function<void()> then) = 0;
    virtual void setHandler(std::function<void(int id)> onExpiry) = 0;
};
