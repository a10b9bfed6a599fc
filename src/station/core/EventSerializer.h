#pragma once
// Events of one source taken one at a time: an event that arrives while the handler of the
// one before waits for the operator (a question opens a nested event loop) is taken after
// that handler has returned, in the order the events came.
#include <deque>
#include <functional>

class EventSerializer {
public:
    void Run(std::function<void()> event);
    bool Busy() const { return running; }
    std::size_t Waiting() const { return waiting.size(); }

private:
    std::deque<std::function<void()>> waiting;
    bool running = false;
};
