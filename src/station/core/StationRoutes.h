#pragma once
// Where the station's commands and the form's numbered timers lead: one handler and one
// update function per command, one expiry per timer. The areas enter theirs when the
// station is wired; CTessanoView runs and updates commands and fires timers through it.
#include "Commands.h"

#include <functional>
#include <map>

class StationRoutes {
public:
    using Run = std::function<void()>;
    // Null: enabled, with the command table's text.
    using Update = std::function<CommandState()>;

    void AddCommand(CommandId id, Run run, Update update = {});
    void AddTimer(int id, Run expiry);

    bool HasCommand(CommandId id) const;
    // The command's state; commands nobody carries are disabled, except the application's.
    CommandState UpdateCommand(CommandId id) const;
    void RunCommand(CommandId id) const;
    void FireTimer(int id) const;

    // The command table's menu text of id.
    static QString DefaultText(CommandId id);

private:
    struct Route {
        Run run;
        Update update;
    };
    std::map<CommandId, Route> commands;
    std::map<int, Run> timers;
};
