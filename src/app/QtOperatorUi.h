#pragma once
// OperatorUi with Qt widgets: message boxes with the platform's icons and German buttons,
// modeless boxes for the error module, the pop-up library, sounds, the wait cursor and the
// password prompt. The dialogs of the production steps come from ProductionDialogs.
#include "OperatorUi.h"

#include <QList>
#include <QPointer>

#include <functional>

class PopUpLibrary;
class QDialog;
class QMessageBox;
class QWidget;

// The production steps' dialogs, each built by its own part of the application.
struct ProductionDialogs {
    std::function<std::optional<QString>(const HandEntryRequest&)> handEntry;
    std::function<std::optional<QString>(const BatchRequest&)> batchDialog;
    std::function<std::optional<int>(const QuantityRequest&)> quantityDialog;
    std::function<std::optional<std::vector<CorrectionRow>>(const CorrectionRequest&)> correctionList;
    std::function<std::optional<ConnectChoice>()> connectDialog;
    std::function<std::optional<AdminResult>(const AdminFormContext&)> adminForm;
    std::function<std::optional<IpSettings>(const IpSettings&)> ipSettings;
};

class QtOperatorUi final : public OperatorUi {
public:
    struct Options {
        // The window that owns modal boxes (null: none).
        std::function<QWidget*()> owner;
        // Above 0: every box and prompt closes itself after that many milliseconds with its
        // default answer, and its text goes to the error output. For unattended test runs.
        int autoCloseMs = 0;
    };

    QtOperatorUi(PopUpLibrary& popUps, Options options);
    ~QtOperatorUi() override;

    void setDialogs(ProductionDialogs dialogs) { productionDialogs = std::move(dialogs); }

    // Builds the box of a message-box type: icon, buttons with their German texts.
    static void prepare(QMessageBox& box, const QString& text, const QString& caption, int type);
    // The msgbox::Id answer of the button that closed a prepared box.
    static int answerOf(const QMessageBox& box);

    int messageBox(const QString& text, const QString& caption, int type) override;
    void modelessMessage(const QString& text, const QString& caption, int type) override;
    void popUp(PopUpCall call, const QString& caption, const QString& text) override;
    void sound(int type) override;
    void waitCursor(bool on) override;
    bool passwordPrompt(const QString& prompt, const StoredPassword& expected) override;

    std::optional<QString> handEntry(const HandEntryRequest& request) override;
    std::optional<QString> batchDialog(const BatchRequest& request) override;
    std::optional<int> quantityDialog(const QuantityRequest& request) override;
    std::optional<std::vector<CorrectionRow>> correctionList(const CorrectionRequest& request) override;
    std::optional<ConnectChoice> connectDialog() override;
    std::optional<AdminResult> adminForm(const AdminFormContext& context) override;
    std::optional<IpSettings> ipSettings(const IpSettings& current) override;

    int openModelessBoxes() const;

    // For the production dialogs: the window they open over, and the unattended closing of
    // test runs (Options::autoCloseMs) for a dialog about to be run.
    QWidget* dialogOwner() const { return owner(); }
    void watchDialog(QDialog& dialog) const;

private:
    QWidget* owner() const;
    void armAutoClose(QWidget* window, const QString& text, const QString& caption) const;

    PopUpLibrary& popUps;
    Options options;
    ProductionDialogs productionDialogs;
    QList<QPointer<QMessageBox>> modelessBoxes;
    int waitCursorDepth = 0;
};
