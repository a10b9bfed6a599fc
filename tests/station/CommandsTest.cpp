// The command table the form widget builds its actions from, and the form's answers.
#include "StationFixture.h"

#include "FixedText.h"

#include <QKeySequence>

#include <set>

TEST(Commands, IdsAreUniqueAndShortcutsParse)
{
    std::set<int> ids;
    // Each id must be new to the set; a repeated id fails the insert and prints the id.
    for (const CommandInfo& c : commandTable()) {
        EXPECT_TRUE(ids.insert(static_cast<int>(c.id)).second) << static_cast<int>(c.id);
        const QString keys = QString::fromLatin1(c.shortcut);
        if (!keys.isEmpty()) {
            // A shortcut must read back unchanged through Qt's portable form, so a misspelt or
            // differently written key string fails.
            EXPECT_EQ(QKeySequence::fromString(keys, QKeySequence::PortableText).toString(QKeySequence::PortableText),
                      keys);
        }
        // Menu entries have a text; keys without a menu entry do not need one.
        if (c.menu != Menu::None) {
            EXPECT_STRNE(c.text, "");
        }
        // The lookup must return the table's own entry, not a copy.
        EXPECT_EQ(findCommand(c.id), &c);
    }
    // Id 1 is not in the table, so the lookup finds nothing.
    EXPECT_EQ(findCommand(static_cast<CommandId>(1)), nullptr);
    EXPECT_STREQ(findCommand(CommandId::ToggleProduction)->shortcut, "F8");
    EXPECT_STREQ(findCommand(CommandId::PackageDone)->shortcut, "Ctrl+Shift+F12");
    EXPECT_EQ(menuTitle(Menu::Extras), QStringLiteral("&Zusätze"));
}

TEST_F(StationTest, CommandsNotCarriedByTheFormAreDisabledShellCommandsStay)
{
    start();
    // The form does not carry this command here, so it is greyed out.
    EXPECT_FALSE(view->UpdateCommand(CommandId::RequestPlcJob).enabled);
    const CommandState exitState = view->UpdateCommand(CommandId::Exit);
    EXPECT_TRUE(exitState.enabled);
    EXPECT_EQ(exitState.text, QStringLiteral("&Beenden \tAlt F4"));
    // An id outside the table must be ignored without a crash.
    view->ExecuteCommand(static_cast<CommandId>(12345));  // not a command: nothing happens
}

TEST_F(StationTest, ConnectAndLogoffFollowTheConnection)
{
    useDatabase();
    bool connected = false;
    // The mock reads the local flag on each call, so setting connected later changes what the
    // station sees.
    ON_CALL(*database, IsConnected()).WillByDefault([&connected] { return connected; });
    settings.RelaisType = 1;
    start();
    processPosted();
    EXPECT_TRUE(view->UpdateCommand(CommandId::Connect).enabled);
    EXPECT_FALSE(view->UpdateCommand(CommandId::Logoff).enabled);

    // Connected with a code and supplement info set: the state Logoff must clear.
    connected = true;
    view->state().connectionCode = QStringLiteral("K7");
    fixedtext::set(view->state().stackList1.connectionCode, "K7");
    view->state().supplementInfo = true;
    EXPECT_FALSE(view->UpdateCommand(CommandId::Connect).enabled);
    ASSERT_TRUE(view->UpdateCommand(CommandId::Logoff).enabled);
    // Logging off starts a new connection attempt with 1, besides clearing the code in the state,
    // in the stack list and the supplement flag.
    EXPECT_CALL(*database, OpenSession(1));
    view->ExecuteCommand(CommandId::Logoff);
    EXPECT_TRUE(view->state().connectionCode.isEmpty());
    EXPECT_TRUE(fixedtext::empty(view->state().stackList1.connectionCode));
    EXPECT_FALSE(view->state().supplementInfo);
}
