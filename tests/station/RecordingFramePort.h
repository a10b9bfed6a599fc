/*
 * Stands in for the frame by recording each call. Status texts and titles accumulate in order.
 * Pane writes keep the latest text and alarm flag per pane plus a write count. Links keep their
 * last text and alarm, and fit calls are counted. A test can thus check both the current value and
 * how often it was set.
 */
#pragma once
// FramePort for tests: remembers everything the core wrote to the frame.
#include "FramePort.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>

class RecordingFramePort final : public FramePort {
public:
    struct Pane {
        QString text;
        bool alarm = false;
        int writes = 0;
    };

    void setStatusText(const QString& text) override { statusTexts.append(text); }
    void setPaneText(int pane, const QString& text, bool alarm) override
    {
        // A pane number outside 1..3 is only counted, so a wrong number shows up in badPaneWrites
        // instead of indexing past the array.
        if (pane < 1 || pane > 3) {
            badPaneWrites++;
            return;
        }
        Pane& p = panes[static_cast<std::size_t>(pane)];
        p.text = text;
        p.alarm = alarm;
        p.writes++;
    }
    void setWindowTitle(const QString& title) override { titles.append(title); }
    void setLinkText(Link link, const QString& text, bool alarm) override
    {
        linkTexts[link] = text;
        linkAlarms[link] = alarm;
    }
    void fitToForm() override { fitCalls++; }

    // Gives an empty string before any status was written.
    QString status() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
    const Pane& pane(int n) const { return panes.at(static_cast<std::size_t>(n)); }

    QStringList statusTexts;
    QStringList titles;
    std::map<Link, QString> linkTexts;
    std::map<Link, bool> linkAlarms;
    std::array<Pane, 4> panes{};  // index 1..3 used
    int fitCalls = 0;
    int badPaneWrites = 0;
};
