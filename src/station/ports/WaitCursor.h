#pragma once
// Shows the wait cursor for as long as it lives.
#include "OperatorUi.h"

class WaitCursor {
public:
    explicit WaitCursor(OperatorUi& u) : ui(u) { ui.waitCursor(true); }
    ~WaitCursor() { ui.waitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    OperatorUi& ui;
};
