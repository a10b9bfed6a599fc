#pragma once
// The frame's status bar with its eight panes: 0 messages and "Bereit", 1-3 state texts
// (red on alarm, black otherwise, width fitted to the text), 4 the form's status line in
// blue, 5-7 the caps, num and scroll lock indicators; and, left of the status line, the
// link pane with the state of the station's links (database, waiting pallets, PLC, ports).
#include <QStatusBar>

#include <array>

class QLabel;
class LockKeyState;

class PaneStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 8;
    static constexpr int kStatusPane = 4;

    // lockKeys: where the lock states come from (not owned; may be null).
    explicit PaneStatusBar(LockKeyState* lockKeys, QWidget* parent = nullptr);

    // Pane 4, blue.
    void setStatusText(const QString& text);
    // Panes 1..3; other pane numbers are ignored.
    void setPaneText(int pane, const QString& text, bool alarm);
    // The link pane: the texts joined, red while any is in alarm; hidden when all are empty.
    void setLinkTexts(const QStringList& texts, bool alarm);
    // Re-reads the lock keys.
    void refreshLockKeys();

    QLabel* pane(int index) const;
    static int paneWidthFor(const QString& text);

private:
    std::array<QLabel*, kPaneCount> panes{};
    QLabel* linkPane = nullptr;
    LockKeyState* lockKeys = nullptr;
};
