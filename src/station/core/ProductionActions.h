#pragma once
// What the areas of the production path ask of the controller around them: its reporting
// helpers, posted calls and the steps other areas own (inkjet transfer, M600
// initialisation). CTessanoView fills it; each area calls only what it needs.
#include "Commands.h"

#include <QString>

#include <functional>

struct ProductionActions {
    // ShowMessage without forcing the pop-up: a timed pop-up in PLC mode (answer IdOk),
    // a modal box otherwise.
    std::function<int(const QString& text, const QString& caption, int type)> showMessage;
    std::function<void(const QString& text)> setErrMsg;
    // A station error (type 1) for the error module.
    std::function<void(long code)> reportError;
    std::function<void(CommandId id)> postCommand;
    // Runs after the current handler, like a posted window message.
    std::function<void(std::function<void()> call)> post;
    // Hands jobRecord to the inkjet; force: even when the data did not change.
    std::function<void(bool force)> sendToInkjet;
    // The M600 initialisation.
    std::function<void()> initInkjet;
    std::function<void()> refreshControls;
    // The PLC's stack count of Ablage 1 is brought to `count` packages (PLC job intake).
    // Empty while the station has no PLC job intake.
    std::function<void(int count)> syncStackCount;
};
