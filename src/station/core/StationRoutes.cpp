/*
 * Keeps command and timer routes in maps keyed by id; adding under an id already present replaces
 * the earlier route, and running or firing an id with no route, or with a null handler, does
 * nothing.
 */
#include "StationRoutes.h"

void StationRoutes::AddCommand(CommandId id, Run run, Update update)
{
    commands[id] = {std::move(run), std::move(update)};
}

void StationRoutes::AddTimer(int id, Run expiry)
{
    timers[id] = std::move(expiry);
}

bool StationRoutes::HasCommand(CommandId id) const
{
    return commands.count(id) != 0;
}

QString StationRoutes::DefaultText(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    return info ? QString::fromUtf8(info->text) : QString();
}

CommandState StationRoutes::UpdateCommand(CommandId id) const
{
    auto it = commands.find(id);
    if (it == commands.end()) {
        // Commands of the application shell keep their entry; others this form does not
        // carry are disabled.
        const CommandInfo* info = findCommand(id);
        const bool shell = info && info->owner == CommandOwner::App;
        // A shell command without a route stays enabled and any other is disabled, both with the
        // table's text, which is empty when the id is not in the table.
        return CommandState{shell, DefaultText(id)};
    }
    if (!it->second.update)
        return CommandState{true, DefaultText(id)};
    return it->second.update();
}

void StationRoutes::RunCommand(CommandId id) const
{
    auto it = commands.find(id);
    if (it != commands.end() && it->second.run)
        it->second.run();
}

void StationRoutes::FireTimer(int id) const
{
    auto it = timers.find(id);
    if (it != timers.end() && it->second)
        it->second();
}
