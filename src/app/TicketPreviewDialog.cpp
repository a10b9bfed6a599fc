/*
 * A dialog that holds a QPrintPreviewWidget on the caller's printer and a toolbar of five actions.
 * Each time the preview redraws, paintRequested is forwarded to the paint function. The print
 * action only sets printWanted and accepts, so the caller reads printRequested after the dialog
 * closes. The pages action switches between one page and two facing pages.
 */
#include "TicketPreviewDialog.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

TicketPreviewDialog::TicketPreviewDialog(QPrinter& printer, int previewPages, std::function<void(QPrinter&)> paintFn,
                                         QWidget* parent)
    : QDialog(parent), paint(std::move(paintFn))
{
    setObjectName(QStringLiteral("ticketPreviewDialog"));
    setWindowTitle(QStringLiteral("Seitenansicht"));
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("previewToolBar"));
    preview = new QPrintPreviewWidget(&printer, this);
    preview->setObjectName(QStringLiteral("ticketPreviewWidget"));
    connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        // The preview passes its printer; a null one is not passed on to paint.
        if (p)
            paint(*p);
    });

    toolBar->addAction(makeAction(QStringLiteral("&Drucken..."), "printAction", [this] {
        printWanted = true;
        accept();
    }));
    // 2 goes to 1 and anything else to 2. showPages sets this action's text, so the action must
    // exist before showPages is first called below.
    pagesAction = makeAction(QString(), "pagesAction", [this] { showPages(pagesShown == 2 ? 1 : 2); });
    toolBar->addAction(pagesAction);
    toolBar->addAction(makeAction(QStringLiteral("Ver&größern"), "zoomInAction", [this] { preview->zoomIn(); }));
    toolBar->addAction(makeAction(QStringLiteral("Ver&kleinern"), "zoomOutAction", [this] { preview->zoomOut(); }));
    toolBar->addAction(makeAction(QStringLiteral("S&chließen"), "closeAction", [this] { reject(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(preview);
    showPages(previewPages);
    // Runs after the view mode is set, so the fit applies to the chosen one or two pages.
    preview->fitInView();
    resize(800, 1000);
}

void TicketPreviewDialog::showPages(int count)
{
    // Any count other than 2 means one page; e.g. 0 or 3 shows a single page.
    pagesShown = count == 2 ? 2 : 1;
    preview->setViewMode(pagesShown == 2 ? QPrintPreviewWidget::FacingPagesView : QPrintPreviewWidget::SinglePageView);
    pagesAction->setText(pagesShown == 2 ? QStringLiteral("&Eine Seite") : QStringLiteral("&Zwei Seiten"));
}

QAction* TicketPreviewDialog::makeAction(const QString& text, const char* name, const std::function<void()>& triggered)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, triggered);
    return action;
}
