/*
 * Drives the main window through fake command handlers. execute records each command id it
 * receives. update answers from the states map or, for a command not in it, with a default state
 * carrying the command table's text. The tests check that shortcuts reach execute and that a
 * disabled state blocks its key. They also check that menus take captions, enabling and checks
 * from update when about to show, how the status panes size and colour their text, how the window
 * title is composed, and that the status bar can be toggled.
 */
#include "CMainFrame.h"
#include "CTessanoDoc.h"
#include "PaneStatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers are moved into the frame's constructor, so they must be complete first;
        // both lambdas capture this, so executed and states are read live on every call.
        CMainFrame::CommandHandlers handlers;
        handlers.execute = [this](CommandId id) { executed.push_back(id); };
        // Answering from the map lets a test change a command's enabled flag or text between two
        // key presses without rebuilding the frame.
        handlers.update = [this](CommandId id) {
            auto it = states.find(id);
            if (it != states.end())
                return it->second;
            CommandState state;
            for (const CommandInfo& info : commandTable())
                if (info.id == id)
                    state.text = QString::fromUtf8(info.text);
            return state;
        };
        frame = std::make_unique<CMainFrame>(std::move(handlers));
    }

    void showFrame()
    {
        // Texts sent before this runs are dropped (see TextsBeforeTheStatusBarExistsAreIgnored);
        // the frame must be active for key clicks to reach its shortcuts, so the test stops if
        // activation times out.
        frame->Create();
        frame->setForm(new QWidget);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    static void press(QWidget* target, const char* shortcut)
    {
        // Parses a portable shortcut text such as "F7" or "Ctrl+P" and sends the first key
        // combination with its modifiers.
        const QKeyCombination key = QKeySequence(QString::fromLatin1(shortcut), QKeySequence::PortableText)[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    std::vector<CommandId> executed;
    std::map<CommandId, CommandState> states;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, EveryShortcutTriggersItsCommand)
{
    showFrame();
    int withKey = 0;
    for (const CommandInfo& info : commandTable()) {
        // Commands with a null or empty shortcut are skipped; requiring more than 20 with a key
        // keeps an empty or truncated table from passing.
        if (!info.shortcut || !*info.shortcut)
            continue;
        ++withKey;
        executed.clear();
        press(frame.get(), info.shortcut);
        // Stops at the first shortcut that triggers no command or several commands, naming the
        // shortcut.
        ASSERT_EQ(executed.size(), 1u) << info.shortcut;
        EXPECT_EQ(executed.front(), info.id) << info.shortcut;
    }
    EXPECT_GT(withKey, 20);
}

TEST_F(MainFrameTest, DisabledCommandIgnoresItsKeyAndStateIsTakenFreshOnEveryKey)
{
    showFrame();
    states[CommandId::DeleteLastPrinted] = CommandState{false, QStringLiteral("Zuletzt bedruckten löschen\tF7")};
    frame->refreshCommands();
    press(frame.get(), "F7");
    EXPECT_TRUE(executed.empty());

    // Enabled later without any menu being opened: the key works at once.
    states[CommandId::DeleteLastPrinted].enabled = true;
    press(frame.get(), "F7");
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed.front(), CommandId::DeleteLastPrinted);
}

TEST_F(MainFrameTest, MenusFollowTheCommandTableAndTheirUpdates)
{
    showFrame();
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Ansicht"),
                                   QStringLiteral("&Bearbeiten"), QStringLiteral("&Zusätze"),
                                   QStringLiteral("&?")}));
    // The fourth menu is Zusätze; the loop keeps the last action that has a submenu, which must be
    // InkJet Typ with two entries.
    QMenu* extras = frame->menuBar()->actions().at(3)->menu();
    QMenu* inkjetType = nullptr;
    for (QAction* a : extras->actions())
        if (a->menu())
            inkjetType = a->menu();
    ASSERT_NE(inkjetType, nullptr);
    EXPECT_EQ(inkjetType->title(), QStringLiteral("InkJet &Typ"));
    ASSERT_EQ(inkjetType->actions().size(), 2);
    EXPECT_EQ(inkjetType->actions().at(0)->text(), QStringLiteral("&M600"));

    // F8 reads what the update says: the other caption, or an empty disabled entry.
    QAction* toggle = frame->action(CommandId::ToggleProduction);
    states[CommandId::ToggleProduction] = CommandState{true, QStringLiteral("&Produktion anhalten\tF8")};
    // Emitting aboutToShow by hand runs the same update that opening the menu would run.
    emit extras->aboutToShow();
    EXPECT_EQ(toggle->text(), QStringLiteral("&Produktion anhalten\tF8"));
    states[CommandId::ToggleProduction] = CommandState{false, QString()};
    emit extras->aboutToShow();
    EXPECT_EQ(toggle->text(), QString());
    EXPECT_FALSE(toggle->isEnabled());

    // With the state's two later fields both true, the M600 entry must come out checked once its
    // submenu is about to show.
    states[CommandId::InkjetM600] = CommandState{true, QStringLiteral("&M600"), true, true};
    emit inkjetType->aboutToShow();
    EXPECT_TRUE(inkjetType->actions().at(0)->isChecked());
}

TEST_F(MainFrameTest, StatusPanesTakeColourAndWidthOfTheirText)
{
    showFrame();
    PaneStatusBar* bar = frame->paneStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pane(0)->text(), QStringLiteral("Bereit"));
    // Pane 4 holds the general status text in blue; panes 1 to 3 start 100 wide and pane 4 starts
    // 150 wide.
    EXPECT_EQ(bar->pane(4)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    for (int pane = 1; pane <= 3; ++pane)
        EXPECT_EQ(bar->pane(pane)->width(), 100) << pane;
    EXPECT_EQ(bar->pane(4)->width(), 150);

    struct Case {
        int pane;
        QString text;
        bool alarm;
        int width;
        QColor colour;
    };
    // Each case gives the exact width expected after the text is set: ten digits give 65, an empty
    // text 5, "Fehler" 41, and the two longer texts 101. The alarm flag turns the text red, and
    // without it the text is black.
    const Case cases[] = {
        {2, QStringLiteral("0123456789"), false, 65, Qt::black},
        {2, QString(), false, 5, Qt::black},
        {1, QStringLiteral("Direktverpackung"), false, 101, Qt::black},
        {3, QStringLiteral("Fehler"), true, 41, Qt::red},
        {3, QStringLiteral("Bereit zum Druck"), false, 101, Qt::black},
    };
    for (const Case& c : cases) {
        frame->setPaneText(c.pane, c.text, c.alarm);
        QApplication::processEvents();
        EXPECT_EQ(bar->pane(c.pane)->text(), c.text);
        EXPECT_EQ(bar->pane(c.pane)->width(), c.width) << c.pane << qPrintable(c.text);
        EXPECT_EQ(bar->pane(c.pane)->palette().color(QPalette::WindowText), c.colour);
        // Nothing of the text is cut off.
        const QLabel* label = bar->pane(c.pane);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(c.text),
                  label->contentsRect().width()) << qPrintable(c.text);
    }
    frame->setStatusText(QStringLiteral("Warte auf Barcode"));
    EXPECT_EQ(bar->pane(4)->text(), QStringLiteral("Warte auf Barcode"));
    // Other pane numbers are no panes of the core.
    frame->setPaneText(4, QStringLiteral("x"), true);
    frame->setPaneText(0, QStringLiteral("x"), true);
    EXPECT_EQ(bar->pane(4)->text(), QStringLiteral("Warte auf Barcode"));
    EXPECT_EQ(bar->pane(0)->text(), QStringLiteral("Bereit"));
}

TEST_F(MainFrameTest, TextsBeforeTheStatusBarExistsAreIgnored)
{
    frame->setStatusText(QStringLiteral("zu früh"));
    frame->setPaneText(2, QStringLiteral("zu früh"), true);
    showFrame();
    // Texts set before showFrame are not kept for later: pane 4 comes up empty, and pane 2 keeps
    // its starting width of 100.
    EXPECT_EQ(frame->paneStatusBar()->pane(4)->text(), QString());
    EXPECT_EQ(frame->paneStatusBar()->pane(2)->text(), QString());
    EXPECT_EQ(frame->paneStatusBar()->pane(2)->width(), 100);
}

TEST_F(MainFrameTest, TitleAndStatusBarToggle)
{
    showFrame();
    frame->setWindowTitle(QStringLiteral("Linie 3"));
    // Without a document title source, the frame puts " - " before the form title.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" - Linie 3"));
    // Through the document, as the station runs it.
    CTessanoDoc doc;
    frame->setDocumentTitleSource([&doc](const QString& formTitle) {
        doc.SetTitle(formTitle);
        return doc.GetTitle();
    });
    frame->setWindowTitle(QStringLiteral("Linie 3 / Artikel"));
    // With the source set, the frame shows what the document returns for the form title, after the
    // same " - ".
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" - Linie 3 / Artikel -  EXT"));
    // Setting the title leaves the window neither maximised nor minimised.
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_FALSE(frame->isMinimized());

    ASSERT_TRUE(frame->paneStatusBar()->isVisible());
    frame->toggleStatusBar();
    EXPECT_FALSE(frame->paneStatusBar()->isVisible());
    frame->toggleStatusBar();
    EXPECT_TRUE(frame->paneStatusBar()->isVisible());
}

} // namespace
