// The IP server window's panel over the form: the log it shows and its visibility, which the
// window's logic decides.
#include "ServerConnectWindow.h"

#include "CSettings.h"
#include "PopUpLibrary.h"
#include "QtOperatorUi.h"
#include "SimIPTalk.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts with IP talk switched on, a loopback remote address and a shown 980x640 form,
// so the panel has a visible parent to sit over before the window is created.
class ServerConnectWindowTest : public ::testing::Test {
protected:
    ServerConnectWindowTest()
    {
        settings.UseIPTalk = 1;
        settings.RemoteIP = "127.0.0.1";
        form.resize(980, 640);
        form.show();
    }

    // Each call builds a fresh window whose link is a SimIPTalk answering with the text BARCODE on
    // linkTimers; every selection the window reports is appended to selections, with a missing
    // text stored as an empty string.
    std::unique_ptr<ServerConnectWindow> create()
    {
        ServerConnectWindow::Setup setup{settings, ui,
                                         [this](int selection, const std::optional<QString>& text) {
                                             selections.emplace_back(selection, text.value_or(QString()));
                                         },
                                         QStringLiteral("anna"), [this](CIPTalk& link) {
                                             auto sim = std::make_unique<SimIPTalk>(linkTimers, QStringLiteral("BARCODE"));
                                             // With no answer delay the simulated server replies
                                             // as soon as its timer fires, so the wait below
                                             // depends only on the event loop.
                                             sim->setAnswerDelay(0);
                                             link.bind(std::move(sim));
                                         }};
        return std::make_unique<ServerConnectWindow>(std::move(setup), &form);
    }

    CSettings settings;
    PopUpLibrary popUps;
    QtOperatorUi ui{popUps, {}};
    QtTimerPort linkTimers;
    QWidget form;
    std::vector<std::pair<int, QString>> selections;
};

TEST_F(ServerConnectWindowTest, ShowsTheLogOverTheFormAsTheLogicSays)
{
    std::unique_ptr<ServerConnectWindow> window = create();
    // The window is the panel widget itself; this reference reads its visibility and geometry
    // through the plain QWidget interface.
    QWidget& panel = *window;
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("serverLogLabel"))->text(),
              QStringLiteral("Kommunikation mit IP-Server"));
    auto* list = window->findChild<QListView*>(QStringLiteral("serverLogListView"));
    // The exchange only advances while events are processed: qWaitFor spins the loop until the
    // first selection arrives or 5000 ms pass, and the log rows are checked only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selections.empty(); }, 5000));
    EXPECT_EQ(selections.front(), std::make_pair(0, QStringLiteral("BARCODE")));
    // The log holds exactly the two lines of this one exchange, in this order.
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("05:DB-name?"));
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("06:BARCODE"));

    window->show();  // "IP-Kommunikation"
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(window->logic().isVisible());
    // Inside the form, at its lower right, whole.
    EXPECT_TRUE(form.rect().contains(panel.geometry())) << panel.geometry().x() << "," << panel.geometry().y();
    // A center to the right of the form's middle puts the panel in the form's right half.
    EXPECT_GT(panel.geometry().center().x(), form.width() / 2);

    window->logic().hide();
    EXPECT_FALSE(panel.isVisible());
    // Showing the form again does not bring the panel back by itself.
    form.hide();
    form.show();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(ServerConnectWindowTest, StaysInsideASmallForm)
{
    form.resize(400, 300);
    std::unique_ptr<ServerConnectWindow> window = create();
    window->show();
    EXPECT_TRUE(form.rect().contains(window->geometry()));
    form.resize(900, 700);
    // The short wait lets the form's resize reach the panel before its geometry is read.
    QTest::qWait(10);
    // After the form grows to 700 the panel keeps its bottom 8 pixels above the edge; the extra 1
    // is because QRect's bottom is y + height - 1, so 700 - 8 - 1 = 691.
    EXPECT_EQ(window->geometry().bottomRight().y(), 700 - 8 - 1);
}

} // namespace
