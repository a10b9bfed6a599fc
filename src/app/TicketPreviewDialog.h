#pragma once
// "Seitenansicht": the ticket as it will print, in a window of its own. Its print button
// does not print what is shown: it closes the window and asks for the real print job, which
// hands the pallet over and numbers it. A preview itself never prints.
#include <QDialog>

#include <functional>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

class TicketPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    // `paint` draws the document on the preview's printer; `previewPages` 2 shows two
    // pages side by side.
    TicketPreviewDialog(QPrinter& printer, int previewPages, std::function<void(QPrinter&)> paint,
                        QWidget* parent = nullptr);

    // The window was closed with "&Drucken...".
    bool printRequested() const { return printWanted; }

private:
    QAction* makeAction(const QString& text, const char* name, const std::function<void()>& triggered);
    void showPages(int count);

    QPrintPreviewWidget* preview = nullptr;
    QAction* pagesAction = nullptr;
    int pagesShown = 1;
    std::function<void(QPrinter&)> paint;
    bool printWanted = false;
};
