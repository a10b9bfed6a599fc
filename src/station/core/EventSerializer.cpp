/*
 * Runs an event at once, or queues it while another runs; queued events then drain in arrival
 * order.
 */
#include "EventSerializer.h"

void EventSerializer::Run(std::function<void()> event)
{
    if (running) {
        waiting.push_back(std::move(event));
        return;
    }
    running = true;
    event();
    while (!waiting.empty()) {
        std::function<void()> next = std::move(waiting.front());
        waiting.pop_front();
        next();
    }
    running = false;
}
