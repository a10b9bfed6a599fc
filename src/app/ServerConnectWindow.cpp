/*
 * A captionless frame over the main form that wraps a CServerConnect. The constructor builds the
 * logic with the window's own timers, shows the logic's log model in the list view and follows its
 * visibilityChanged signal. show, hide, isConnectedToServer and postLine go straight to the logic,
 * which answers through follow. An event filter on the parent form puts the panel back at the
 * form's bottom right after every resize.
 */
#include "ServerConnectWindow.h"

#include "ui_ServerConnectWindow.h"

#include <QEvent>

namespace {
constexpr int kMargin = 8;
}

ServerConnectWindow::ServerConnectWindow(Setup setup, QWidget* form)
    : QFrame(form), ui(std::make_unique<Ui::ServerConnectWindow>())
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    setVisible(false);  // until the logic shows it
    // The timers member is declared before connection in the class, so it already exists when the
    // logic is handed it.
    connection = std::make_unique<CServerConnect>(CServerConnect::Ports{
        setup.settings, setup.ui, timers, std::move(setup.select), std::move(setup.userName)});
    ui->serverLogListView->setModel(&connection->logModel());
    connect(connection.get(), &CServerConnect::visibilityChanged, this, &ServerConnectWindow::follow);
    // The newest entry is where the sorted list put it; keep it in view.
    connect(&connection->logModel(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) {
                ui->serverLogListView->scrollTo(connection->logModel().index(first));
            });
    if (form)
        form->installEventFilter(this);
    // The panel is placed once here even while hidden, so its size and position are ready before
    // the logic first shows it.
    place();
    if (setup.bindLink)
        setup.bindLink(connection->ipTalk());
    connection->Initialize();
}

ServerConnectWindow::~ServerConnectWindow()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    connection.reset();  // disconnects while the timers still exist
}

void ServerConnectWindow::show()
{
    connection->show();
}

void ServerConnectWindow::hide()
{
    connection->hide();
}

bool ServerConnectWindow::isConnectedToServer() const
{
    return connection->isConnectedToServer();
}

void ServerConnectWindow::postLine(ServerLine line, const QString& text)
{
    connection->postLine(line, text);
}

void ServerConnectWindow::follow(bool visible)
{
    setVisible(visible);
    if (!visible)
        return;
    place();
    raise();
    ui->serverLogListView->setFocus();
}

bool ServerConnectWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// Bottom right of the form, where it covers the least of the production fields.
void ServerConnectWindow::place()
{
    const QWidget* form = parentWidget();
    if (!form)
        return;
    // Example: on a 600x400 form with kMargin 8, the limit is 584x384, and a sizeHint of 700x200
    // becomes 584x200. The result then grows back to minimumSizeHint where that is larger, so on a
    // very small form the panel can reach past the form's edges.
    const QSize size = sizeHint().boundedTo(form->size() - QSize(2 * kMargin, 2 * kMargin)).expandedTo(minimumSizeHint());
    resize(size);
    move(form->width() - size.width() - kMargin, form->height() - size.height() - kMargin);
}
