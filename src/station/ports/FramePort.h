#pragma once
// What the production core asks of the main frame: the status line, the three state
// panes, the link pane and the window title.
#include <QString>

// The station's links to the outside, each with its own short text in the link pane.
enum class Link {
    Database,  // "DB: …"
    Outbox,    // the finished pallets waiting for the database
    Plc,       // the PLC link
    Scanner,   // the line scanner's port
    Marking,   // the label printer's port
};

class FramePort {
public:
    virtual ~FramePort() = default;
    // The form's status line (pane 4, blue text).
    virtual void setStatusText(const QString& text) = 0;
    // Panes 1..3: red text when alarm is set, black otherwise; width 6 * length + 5 pixels.
    virtual void setPaneText(int pane, const QString& text, bool alarm) = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    // The link pane beside the status line: one text per link (empty: not shown), red
    // while any of them is in alarm.
    virtual void setLinkText(Link link, const QString& text, bool alarm) = 0;
    // Sizes the frame to fit the form.
    virtual void fitToForm() = 0;
};
