/*
 * Loads the pop-up library from the path TESSANO_POPUP_LIBRARY through PopUpLibrary and finds its
 * windows as visible top-level widgets named popUpWindow. Tests cover a pop-up that a new start
 * replaces and message windows that close after their time. Other tests resolve entry points
 * straight from the library to call them from another thread and with null or over-long texts.
 * Load tests with a missing library and a partial one check that the load callback receives one
 * report per failure, in a fixed order. TearDown unloads the library and requires that no pop-up
 * is left showing.
 */
#include "PopUpLibrary.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

QList<QWidget*> shownPopUps()
{
    QList<QWidget*> shown;
    // Only visible windows count, so a pop-up that was hidden but not destroyed is not reported.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("popUpWindow") && w->isVisible())
            shown << w;
    return shown;
}

QString textOf(QWidget* popUp, const char* name)
{
    auto* label = popUp->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label yields an empty text, so the comparison fails instead of dereferencing null.
    return label ? label->text() : QString();
}

class PopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.load(QStringLiteral(TESSANO_POPUP_LIBRARY), [this](const QString& text, const QString& caption) {
            reports << caption + QStringLiteral(": ") + text;
        });
        // Any report during load is a failure, and all reports are printed, one per line.
        ASSERT_TRUE(reports.isEmpty()) << qPrintable(reports.join(QLatin1Char('\n')));
        ASSERT_TRUE(library.isLoaded());
    }
    void TearDown() override
    {
        library.unload();
        EXPECT_TRUE(shownPopUps().isEmpty());
    }

    PopUpLibrary library;
    QStringList reports;
};

TEST_F(PopUpTest, PopUpIsAFramelessTopWindowThatANewOneReplaces)
{
    library.startPopUp(QStringLiteral("IP-Verbindung"), QStringLiteral("Verbinde mit Server"), 64);
    QList<QWidget*> shown = shownPopUps();
    ASSERT_EQ(shown.size(), 1);
    QWidget* popUp = shown.front();
    EXPECT_EQ(textOf(popUp, "popUpCaptionLabel"), QStringLiteral("IP-Verbindung"));
    EXPECT_EQ(textOf(popUp, "popUpTextLabel"), QStringLiteral("Verbinde mit Server"));
    EXPECT_TRUE(popUp->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popUp->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popUp->testAttribute(Qt::WA_ShowWithoutActivating));

    // A second start while one is shown replaces it, so one window remains; the umlauts must
    // arrive unchanged through the library's char interface.
    library.startPopUp(QStringLiteral("Fehler"), QStringLiteral("Umlaute: äöüß"), 16);
    shown = shownPopUps();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(textOf(shown.front(), "popUpTextLabel"), QStringLiteral("Umlaute: äöüß"));

    library.stopPopUp();
    EXPECT_TRUE(shownPopUps().isEmpty());
    library.stopPopUp();  // closing twice is harmless
}

TEST_F(PopUpTest, MessageWindowClosesByItself)
{
    // Resolved straight from the library to pass a fourth argument, the display time: 50 closes
    // within the 5-second wait, while 60000 stays.
    auto start = reinterpret_cast<StartMsgWndFn>(QLibrary::resolve(QStringLiteral(TESSANO_POPUP_LIBRARY), "StartMsgWnd"));
    ASSERT_NE(start, nullptr);
    // A non-zero handle means a window was made; unlike pop-ups, two message windows are shown at
    // once.
    EXPECT_NE(start("Meldung", "kurz", 48, 50), 0u);
    EXPECT_NE(start("Meldung", "lang", 48, 60000), 0u);
    EXPECT_EQ(shownPopUps().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(shownPopUps().size(), 1, 5000);
    EXPECT_EQ(textOf(shownPopUps().front(), "popUpTextLabel"), QStringLiteral("lang"));
    // stopMsgWnd closes the message window still showing.
    library.stopMsgWnd();
    EXPECT_TRUE(shownPopUps().isEmpty());
}

TEST_F(PopUpTest, EntryPointsRefuseOtherThreadsAndTakeNullTexts)
{
    auto start = reinterpret_cast<StartPopUpFn>(QLibrary::resolve(QStringLiteral(TESSANO_POPUP_LIBRARY), "StartPopUp"));
    ASSERT_NE(start, nullptr);
    TessanoPopUpHandle fromThread = 1;
    // A call from a thread other than the GUI thread returns 0 and shows nothing; fromThread
    // starts at 1, so a call that never assigned it is caught.
    std::thread worker([&] { fromThread = start("x", "y", 64); });
    worker.join();
    EXPECT_EQ(fromThread, 0u);
    EXPECT_TRUE(shownPopUps().isEmpty());

    // Null caption and text are taken as empty, and a window is still shown.
    EXPECT_NE(start(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(shownPopUps().size(), 1);
    // Over-long texts are cut, never read beyond their end.
    const std::string longText(100000, 'a');
    EXPECT_NE(start("lang", longText.c_str(), 64), 0u);
    // The 100000-character text is cut to 4096 characters.
    EXPECT_EQ(textOf(shownPopUps().front(), "popUpTextLabel").size(), 4096);
}

TEST(PopUpLibraryLoad, MissingLibraryGivesFiveMessagesInOrderAndSilentCalls)
{
    PopUpLibrary library;
    QStringList reports;
    library.load(QStringLiteral("/nonexistent/libpopup.so"), [&](const QString& text, const QString& caption) {
        reports << caption + QStringLiteral(": ") + text;
    });
    const QStringList expected{
        QStringLiteral("popup.dll: Could not load library"),
        QStringLiteral("StartPopUp: Could not find function"),
        QStringLiteral("StopPopUp: Could not find function"),
        QStringLiteral("StartMsgWnd: Konnte Funktion in popup.dll nicht finden"),
        QStringLiteral("StopMsgWnd: Konnte Funktion in popup.dll nicht finden"),
    };
    // Reports come in a fixed order: the library first, then each entry point; the two
    // message-window entries have German texts, and the strings must match exactly.
    EXPECT_EQ(reports, expected);
    library.startPopUp(QStringLiteral("a"), QStringLiteral("b"), 16);
    library.stopPopUp();
    library.startMsgWnd(QStringLiteral("a"), QStringLiteral("b"), 16);
    library.stopMsgWnd();
    EXPECT_TRUE(shownPopUps().isEmpty());
}

TEST(PopUpLibraryLoad, EachMissingEntryPointIsReportedAlone)
{
    PopUpLibrary library;
    QStringList reports;
    library.load(QStringLiteral(TESSANO_PARTIAL_POPUP_LIBRARY), [&](const QString& text, const QString& caption) {
        reports << caption + QStringLiteral(": ") + text;
    });
    EXPECT_TRUE(library.isLoaded());
    // The partial library exports only the message-window pair, so only the two pop-up entry
    // points are reported, and the library still counts as loaded.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("StartPopUp: Could not find function"),
                                    QStringLiteral("StopPopUp: Could not find function")}));
    EXPECT_FALSE(library.hasStartPopUp());
    EXPECT_TRUE(library.hasStartMsgWnd());
    EXPECT_TRUE(library.hasStopMsgWnd());
    // A call whose entry point is missing does nothing and shows no window.
    library.startPopUp(QStringLiteral("a"), QStringLiteral("b"), 16);
    EXPECT_TRUE(shownPopUps().isEmpty());
}

} // namespace
