#pragma once
// The station's one top-level window: menu and keys from the command table, the form as
// its client, and the eight-pane status bar through which the core shows its state texts.
#include "Commands.h"
#include "FramePort.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class LockKeyState;
class PaneStatusBar;
class QAction;
class QMenu;

class CMainFrame : public QMainWindow, public FramePort {
    Q_OBJECT
public:
    struct CommandHandlers {
        std::function<void(CommandId)> execute;
        std::function<CommandState(CommandId)> update;
    };

    explicit CMainFrame(CommandHandlers handlers, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds menu, keys and status bar. Until then the status texts are ignored.
    void Create();
    bool isCreated() const { return statusPanes != nullptr; }

    // The form becomes the client; the frame is sized to fit it.
    void setForm(QWidget* form);

    // Takes the enabled state, text and check mark of every action from the update handler.
    void refreshCommands();
    QAction* action(CommandId id) const { return actions.value(static_cast<int>(id)); }
    PaneStatusBar* paneStatusBar() const { return statusPanes; }
    void toggleStatusBar();

    // " - " followed by the document title (the program adds no name of its own).
    static QString frameTitle(const QString& documentTitle);
    // The form's title texts become the document's title through this (the document adds
    // its own ending); without it the text is taken as the document title.
    void setDocumentTitleSource(std::function<QString(const QString& formTitle)> source);

    // --- FramePort ---
    void setStatusText(const QString& text) override;
    void setPaneText(int pane, const QString& text, bool alarm) override;
    void setLinkText(Link link, const QString& text, bool alarm) override;
    // The form's title text; the window shows frameTitle() of the document title made of it.
    void setWindowTitle(const QString& formTitle) override;
    void fitToForm() override;

signals:
    // The window is about to go away (the form's controls close their ports).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void runCommand(CommandId id);
    void applyState(QAction* action, const CommandState& state);
    void refreshMenu(QMenu* menu);

    CommandHandlers handlers;
    std::function<QString(const QString&)> documentTitle;
    std::unique_ptr<LockKeyState> lockKeys;
    PaneStatusBar* statusPanes = nullptr;
    QHash<int, QAction*> actions;
    // Text and alarm of each link, in the order of Link.
    std::map<Link, std::pair<QString, bool>> links;
};
