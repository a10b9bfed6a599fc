/*
 * Builds the main window from the command table and routes every command through two handlers:
 * update gives an action's enabled state, text and check mark, and execute carries the command
 * out. Create() must run before status texts show. It builds the menus, the status bar, a
 * one-second lock-key timer and an application-wide event filter. Command states are refreshed
 * before each menu opens, before shortcuts are matched and after every command. Link texts are
 * gathered into one pane with a shared alarm.
 */
#include "CMainFrame.h"

#include "AppIcon.h"
#include "LockKeyState.h"
#include "PaneStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

CMainFrame::CMainFrame(CommandHandlers handlers, QWidget* parent)
    : QMainWindow(parent)
    , handlers(std::move(handlers))
    , lockKeys(std::make_unique<LockKeyState>())
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(tessanoIcon());
}

CMainFrame::~CMainFrame()
{
    // The filter sits on the application, not on this window, so it must be removed before the
    // window goes.
    qApp->removeEventFilter(this);
}

void CMainFrame::Create()
{
    // A second call would build duplicate menus, a second timer and a second filter.
    if (isCreated())
        return;
    buildMenus();
    statusPanes = new PaneStatusBar(lockKeys.get(), this);
    setStatusBar(statusPanes);
    // The lock keys can change in any window; their LEDs are read once a second and on
    // every lock key release seen here.
    auto* lockTimer = new QTimer(this);
    connect(lockTimer, &QTimer::timeout, statusPanes, &PaneStatusBar::refreshLockKeys);
    lockTimer->start(1000);
    // Keys: the commands' enabled state is taken fresh before a shortcut is matched, as
    // it would be for an open menu.
    qApp->installEventFilter(this);
    refreshCommands();
}

void CMainFrame::buildMenus()
{
    QHash<int, QMenu*> menus;
    QMenu* inkjetTypeMenu = nullptr;
    for (const CommandInfo& info : commandTable()) {
        auto* act = new QAction(QString::fromUtf8(info.text), this);
        act->setObjectName(QStringLiteral("command%1Action").arg(static_cast<int>(info.id)));
        act->setData(static_cast<int>(info.id));
        // The shortcut text is read in portable form; a null or empty text sets no shortcut.
        if (info.shortcut && *info.shortcut)
            act->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut), QKeySequence::PortableText));
        const CommandId id = info.id;
        connect(act, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions.insert(static_cast<int>(id), act);

        if (info.menu == Menu::None) {
            addAction(act);  // a key without a menu entry
            continue;
        }
        // Inkjet type commands go into one submenu of the Extras menu, created with the first of
        // them.
        const Menu top = info.menu == Menu::InkjetType ? Menu::Extras : info.menu;
        QMenu*& menu = menus[static_cast<int>(top)];
        if (!menu) {
            menu = menuBar()->addMenu(menuTitle(top));
            connect(menu, &QMenu::aboutToShow, this, [this, m = menu] { refreshMenu(m); });
        }
        if (info.menu == Menu::InkjetType) {
            if (!inkjetTypeMenu) {
                inkjetTypeMenu = menu->addMenu(menuTitle(Menu::InkjetType));
                connect(inkjetTypeMenu, &QMenu::aboutToShow, this,
                        [this, m = inkjetTypeMenu] { refreshMenu(m); });
            }
            inkjetTypeMenu->addAction(act);
            continue;
        }
        if (id == CommandId::Exit || id == CommandId::PrintSetup)
            menu->addSeparator();
        menu->addAction(act);
    }
}

void CMainFrame::runCommand(CommandId id)
{
    // Refuses a command whose handler now reports it disabled, e.g. a shortcut matched before the
    // states were refreshed, and brings the actions up to date instead.
    if (handlers.update && !handlers.update(id).enabled) {
        refreshCommands();
        return;
    }
    // A command may destroy this window; the guard then turns null and the refresh is skipped.
    QPointer<CMainFrame> self(this);
    if (handlers.execute)
        handlers.execute(id);
    if (self)
        refreshCommands();
}

void CMainFrame::applyState(QAction* act, const CommandState& state)
{
    act->setEnabled(state.enabled);
    // A checked state makes the action checkable even when the handler did not set checkable, so
    // the mark shows.
    act->setCheckable(state.checkable || state.checked);
    act->setChecked(state.checked);
    // A key-only command has no menu text to show.
    if (!act->text().isEmpty() || !state.text.isEmpty())
        act->setText(state.text);
}

void CMainFrame::refreshCommands()
{
    if (!handlers.update)
        return;
    for (QAction* act : std::as_const(actions))
        applyState(act, handlers.update(static_cast<CommandId>(act->data().toInt())));
}

void CMainFrame::refreshMenu(QMenu* menu)
{
    if (!handlers.update)
        return;
    for (QAction* act : menu->actions())
        if (act->data().isValid())
            applyState(act, handlers.update(static_cast<CommandId>(act->data().toInt())));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys aimed at this window refresh the states, so typing in other windows does not
        // call the handlers.
        if (widget && widget->window() == this)
            refreshCommands();
    } else if (event->type() == QEvent::KeyRelease && statusPanes) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            statusPanes->refreshLockKeys();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::toggleStatusBar()
{
    if (statusPanes)
        statusPanes->setVisible(!statusPanes->isVisible());
}

void CMainFrame::setForm(QWidget* form)
{
    setCentralWidget(form);
    fitToForm();
}

QString CMainFrame::frameTitle(const QString& documentTitle)
{
    return QStringLiteral(" - ") + documentTitle;
}

void CMainFrame::setStatusText(const QString& text)
{
    if (statusPanes)
        statusPanes->setStatusText(text);
}

void CMainFrame::setPaneText(int pane, const QString& text, bool alarm)
{
    if (statusPanes)
        statusPanes->setPaneText(pane, text, alarm);
}

void CMainFrame::setLinkText(Link link, const QString& text, bool alarm)
{
    // The entry is stored even before Create(), so it shows with the first later change once the
    // status bar exists.
    links[link] = {text, alarm};
    if (!statusPanes)
        return;
    QStringList texts;
    bool anyAlarm = false;
    // Links join in Link order and empty texts are left out. One alarming link marks the whole
    // pane: two links, one with an alarm, show both texts as an alarm.
    for (const auto& [which, state] : links) {
        if (state.first.isEmpty())
            continue;
        texts << state.first;
        anyAlarm = anyAlarm || state.second;
    }
    statusPanes->setLinkTexts(texts, anyAlarm);
}

void CMainFrame::setDocumentTitleSource(std::function<QString(const QString&)> source)
{
    documentTitle = std::move(source);
}

void CMainFrame::setWindowTitle(const QString& formTitle)
{
    QMainWindow::setWindowTitle(frameTitle(documentTitle ? documentTitle(formTitle) : formTitle));
}

void CMainFrame::fitToForm()
{
    if (!centralWidget())
        return;
    // Not beyond the screen: the form scrolls rather than hiding its lower part.
    resize(sizeHint().boundedTo(screen() ? screen()->availableSize() : sizeHint()));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // closing is emitted before the base class handles the event, and the close is accepted in
    // every case.
    emit closing();
    QMainWindow::closeEvent(event);
    event->accept();
}
