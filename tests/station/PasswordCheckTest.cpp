// The password guard of "&Konfiguration" (and later the emergency login).
#include "StationFixture.h"

#include "PasswordCheck.h"
#include "StoredPassword.h"

using ::testing::Return;

// An empty stored password grants access at once, without a prompt.
TEST_F(StationTest, EmptyPasswordGrantsWithoutPrompt)
{
    EXPECT_TRUE(PasswordCheck::Run(ui, PasswordCheck::AdminPrompt(), ""));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(StationTest, WrongEntriesThenTheRightOneGrant)
{
    // Three scripted entries, used in order. The first differs only in case and is rejected, so
    // the comparison is case-sensitive.
    ui.answerPassword({QStringLiteral("schaltmeister"), QStringLiteral("Schaltmeiste"), QStringLiteral("Schaltmeister")});
    EXPECT_TRUE(PasswordCheck::Run(ui, PasswordCheck::AdminPrompt(), "Schaltmeister"));
    // One prompt serves every attempt, and each wrong entry plays a sound: two wrong entries give
    // two sounds.
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Administrator Paßwort"));
    // One prompt, two error sounds, no limit on attempts.
    EXPECT_EQ(ui.sounds.size(), 2u);
}

TEST_F(StationTest, CancelRefuses)
{
    // An empty answer list acts as a cancelled prompt, and Run returns false.
    ui.answerPassword({});
    EXPECT_FALSE(PasswordCheck::Run(ui, PasswordCheck::EmergencyPrompt(), "Veraded"));
    EXPECT_EQ(ui.asked.at(0).text, QStringLiteral("Notfall Paßwort"));
}

TEST_F(StationTest, HashedPasswordIsCheckedToo)
{
    // The stored value can also be a hash. Run checks the entry against it, and the upper-case
    // entry is rejected with one sound.
    const auto hash = StoredPassword::hash("Schaltmeister");
    ASSERT_TRUE(hash.has_value());
    ui.answerPassword({QStringLiteral("SCHALTMEISTER"), QStringLiteral("Schaltmeister")});
    EXPECT_TRUE(PasswordCheck::Run(ui, PasswordCheck::AdminPrompt(), *hash));
    EXPECT_EQ(ui.sounds.size(), 1u);
}

TEST_F(StationTest, ConfigurationCommandIsGuardedAndOfferedOnlyWhenAllowed)
{
    useDatabase();
    // While MayConfigure answers false the command is disabled, and executing it asks nothing.
    ON_CALL(*database, MayConfigure()).WillByDefault(Return(false));
    settings.AdminPassword = "Schaltmeister";
    start();
    processPosted();

    EXPECT_FALSE(view->UpdateCommand(CommandId::Configuration).enabled);
    view->ExecuteCommand(CommandId::Configuration);  // disabled: no prompt
    EXPECT_TRUE(ui.asked.empty());

    // Emergency mode enables the command even while MayConfigure is false.
    emergencyMode = true;
    EXPECT_TRUE(view->UpdateCommand(CommandId::Configuration).enabled);
    emergencyMode = false;
    ON_CALL(*database, MayConfigure()).WillByDefault(Return(true));
    ASSERT_TRUE(view->UpdateCommand(CommandId::Configuration).enabled);

    // A wrong entry with no further answers ends the prompt: one question of kind Password, and no
    // configuration is opened.
    ui.answerPassword({QStringLiteral("falsch")});
    view->ExecuteCommand(CommandId::Configuration);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].kind, ScriptedOperatorUi::Kind::Password);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Administrator Paßwort"));

    // An empty administrator password opens the configuration without a prompt.
    settings.AdminPassword.clear();
    // With no administrator password, the admin dialog itself is the second question; no password
    // prompt comes before it.
    ui.answerAdmin(std::nullopt);
    view->ExecuteCommand(CommandId::Configuration);
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[1].kind, ScriptedOperatorUi::Kind::Admin);
}
