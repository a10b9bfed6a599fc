#pragma once
// What the production core asks of the main frame: the status line, the three state
// panes and the window title.
#include <QString>

class FramePort {
public:
    virtual ~FramePort() = default;
    // The form's status line (pane 4, blue text).
    virtual void setStatusText(const QString& text) = 0;
    // Panes 1..3: red text when alarm is set, black otherwise; width 6 * length + 5 pixels.
    virtual void setPaneText(int pane, const QString& text, bool alarm) = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    // Sizes the frame to fit the form.
    virtual void fitToForm() = 0;
};
