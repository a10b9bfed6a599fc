#pragma once
// TimerPort for tests: nothing runs until the test says so.
#include "TimerPort.h"

#include <map>
#include <utility>
#include <vector>

class FakeTimerPort final : public TimerPort {
public:
    void start(int id, int ms) override { active[id] = ms; }
    void stop(int id) override { active.erase(id); }
    bool isActive(int id) const override { return active.count(id) != 0; }
    void after(int ms, std::function<void()> then) override
    {
        pending.emplace_back(elapsed + ms, std::move(then));
    }
    void setHandler(std::function<void(int)> onExpiry) override { handler = std::move(onExpiry); }

    // Fires timer `id` once (as if it expired), when it is active.
    bool fire(int id)
    {
        if (!isActive(id) || !handler)
            return false;
        handler(id);
        return true;
    }
    // Advances time: runs every one-off delay that falls due, in order of due time.
    void advance(int ms)
    {
        elapsed += ms;
        for (;;) {
            auto next = pending.end();
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (it->first <= elapsed && (next == pending.end() || it->first < next->first))
                    next = it;
            if (next == pending.end())
                break;
            auto fn = std::move(next->second);
            pending.erase(next);
            fn();
        }
    }
    int intervalOf(int id) const
    {
        auto it = active.find(id);
        return it == active.end() ? -1 : it->second;
    }
    std::size_t pendingCount() const { return pending.size(); }

private:
    std::map<int, int> active;
    std::vector<std::pair<long long, std::function<void()>>> pending;
    std::function<void(int)> handler;
    long long elapsed = 0;
};
