/*
 * Implements the operator port with Qt. prepare builds message boxes from a type code, and
 * answerOf reads the answer back from a property on the clicked button. Modal boxes run with exec,
 * while modeless ones are tracked in modelessBoxes. The production dialogs are forwarded to the
 * ProductionDialogs hooks. Every box, prompt and watched dialog can be closed by armAutoClose
 * after Options::autoCloseMs. The destructor deletes modeless boxes still open and undoes any wait
 * cursor still set.
 */
#include "QtOperatorUi.h"

#include "PasswordDialog.h"
#include "PopUpLibrary.h"
#include "StoredPassword.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Dynamic property on each added button that holds its msgbox::Id answer.
const char kAnswerProperty[] = "tessanoAnswer";

struct ButtonSpec {
    const char* text;
    int answer;
    QMessageBox::ButtonRole role;
};

// The buttons of each button code, in the order they stand, with their German texts.
std::vector<ButtonSpec> buttonsOf(int type)
{
    using R = QMessageBox::ButtonRole;
    // Only the button bits count; an unknown code gets a single OK button.
    switch (type & msgbox::ButtonMask) {
    case msgbox::OkCancel:
        return {{"OK", msgbox::IdOk, R::AcceptRole}, {"Abbrechen", msgbox::IdCancel, R::RejectRole}};
    case msgbox::AbortRetryIgnore:
        return {{"&Abbrechen", msgbox::IdAbort, R::DestructiveRole},
                {"&Wiederholen", msgbox::IdRetry, R::AcceptRole},
                {"&Ignorieren", msgbox::IdIgnore, R::ActionRole}};
    case msgbox::YesNoCancel:
        return {{"&Ja", msgbox::IdYes, R::YesRole}, {"&Nein", msgbox::IdNo, R::NoRole},
                {"Abbrechen", msgbox::IdCancel, R::RejectRole}};
    case msgbox::YesNo:
        return {{"&Ja", msgbox::IdYes, R::YesRole}, {"&Nein", msgbox::IdNo, R::NoRole}};
    case msgbox::RetryCancel:
        return {{"&Wiederholen", msgbox::IdRetry, R::AcceptRole},
                {"Abbrechen", msgbox::IdCancel, R::RejectRole}};
    default:
        return {{"OK", msgbox::IdOk, R::AcceptRole}};
    }
}

QMessageBox::Icon iconOf(int type)
{
    // Icon bits without a match, including none, give no icon.
    switch (type & msgbox::IconMask) {
    case msgbox::Stop: return QMessageBox::Critical;
    case msgbox::Question: return QMessageBox::Question;
    case msgbox::Exclamation: return QMessageBox::Warning;
    case msgbox::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

QtOperatorUi::QtOperatorUi(PopUpLibrary& popUps, Options options)
    : popUps(popUps)
    , options(std::move(options))
{
}

QtOperatorUi::~QtOperatorUi()
{
    // Boxes already closed were deleted through WA_DeleteOnClose, and their QPointer reads null,
    // so only open boxes are deleted here.
    for (const QPointer<QMessageBox>& box : std::as_const(modelessBoxes))
        delete box.data();
    // Qt stacks override cursors, so each outstanding waitCursor(true) needs its own restore.
    while (waitCursorDepth-- > 0)
        QApplication::restoreOverrideCursor();
}

QWidget* QtOperatorUi::owner() const
{
    return options.owner ? options.owner() : nullptr;
}

void QtOperatorUi::prepare(QMessageBox& box, const QString& text, const QString& caption, int type)
{
    // An empty caption gives the title Tessano.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Tessano") : caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(type));
    const std::vector<ButtonSpec> choices = buttonsOf(type);
    std::vector<QPushButton*> buttons;
    for (const ButtonSpec& choice : choices) {
        QPushButton* button = box.addButton(QString::fromUtf8(choice.text), choice.role);
        button->setProperty(kAnswerProperty, choice.answer);
        buttons.push_back(button);
        // A Cancel button becomes the escape button; a box with a single button uses that one, so
        // Escape on an OK box answers IdOk.
        if (choice.answer == msgbox::IdCancel)
            box.setEscapeButton(button);
    }
    if (choices.size() == 1)
        box.setEscapeButton(buttons.front());
    // 0x100 and 0x200 make the second or third button the default.
    const std::size_t defaultIndex = static_cast<std::size_t>((type >> 8) & 0x3);
    box.setDefaultButton(buttons.at(defaultIndex < buttons.size() ? defaultIndex : 0));
}

int QtOperatorUi::answerOf(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    // When no button was clicked, the answer is IdCancel.
    if (!clicked)
        return msgbox::IdCancel;
    return clicked->property(kAnswerProperty).toInt();
}

void QtOperatorUi::armAutoClose(QWidget* window, const QString& text, const QString& caption) const
{
    // Zero or less turns unattended closing off.
    if (options.autoCloseMs <= 0)
        return;
    qInfo("Tessano box: %s: %s", qUtf8Printable(caption), qUtf8Printable(text));
    // The window is the timer's context, so a window destroyed before the timer fires also cancels
    // it.
    QTimer::singleShot(options.autoCloseMs, window, [window] {
        // A message box clicks its default button so that answerOf reports that answer; other
        // dialogs are rejected, and any other window is closed.
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->defaultButton())
            box->defaultButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    });
}

int QtOperatorUi::messageBox(const QString& text, const QString& caption, int type)
{
    QMessageBox box(owner());
    prepare(box, text, caption, type);
    // Only boxes with an icon sound.
    if (type & msgbox::IconMask)
        sound(type & msgbox::IconMask);
    // Uses the final title, so an empty caption is logged as Tessano.
    armAutoClose(&box, text, box.windowTitle());
    box.exec();
    return answerOf(box);
}

void QtOperatorUi::modelessMessage(const QString& text, const QString& caption, int type)
{
    // No owner: the box must not sit on the form, and production goes on beside it.
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    prepare(*box, text, caption, type);
    if (type & msgbox::IconMask)
        sound(type & msgbox::IconMask);
    // Drops the null pointers of boxes closed and deleted since, so the list holds only live boxes
    // plus this one.
    modelessBoxes.removeAll(QPointer<QMessageBox>());
    modelessBoxes.append(box);
    armAutoClose(box, text, box->windowTitle());
    box->show();
}

void QtOperatorUi::watchDialog(QDialog& dialog) const
{
    // Dialogs log their title as both text and caption.
    armAutoClose(&dialog, dialog.windowTitle(), dialog.windowTitle());
}

int QtOperatorUi::openModelessBoxes() const
{
    int open = 0;
    for (const QPointer<QMessageBox>& box : modelessBoxes)
        if (box && box->isVisible())
            ++open;
    return open;
}

void QtOperatorUi::popUp(PopUpCall call, const QString& caption, const QString& text)
{
    switch (call) {
    case PopUpCall::StartPopUp:
        // Both start calls pass msgbox::Information, and the message window gets the default
        // timeout of 0.
        popUps.startPopUp(caption, text, msgbox::Information);
        break;
    case PopUpCall::StopPopUp:
        popUps.stopPopUp();
        break;
    case PopUpCall::StartMsgWnd:
        popUps.startMsgWnd(caption, text, msgbox::Information);
        break;
    case PopUpCall::StopMsgWnd:
        popUps.stopMsgWnd();
        break;
    }
}

// The desktop offers one bell; every type rings it.
void QtOperatorUi::sound(int /*type*/)
{
    QApplication::beep();
}

void QtOperatorUi::waitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++waitCursorDepth;
    } else if (waitCursorDepth > 0) {
        QApplication::restoreOverrideCursor();
        --waitCursorDepth;
    }
}

bool QtOperatorUi::passwordPrompt(const QString& prompt, const StoredPassword& expected)
{
    // An empty stored password lets the operator through without a prompt.
    if (expected.isEmpty())
        return true;
    // The check lambda holds expected by reference; it runs only during exec, before this function
    // returns.
    PasswordDialog dialog(
        prompt, [&expected](const QString& entry) { return expected.verify(entry); },
        [this] { sound(msgbox::Stop); }, owner());
    armAutoClose(&dialog, prompt, dialog.windowTitle());
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// A dialog that this build does not have: the step is cancelled, as the operator would.
template <typename Result, typename Fn, typename... Args>
std::optional<Result> runDialog(const Fn& fn, const char* name, const Args&... args)
{
    // An empty hook logs a warning and returns nullopt.
    if (fn)
        return fn(args...);
    qWarning("Tessano: dialog %s is not available", name);
    return std::nullopt;
}

} // namespace

std::optional<QString> QtOperatorUi::handEntry(const HandEntryRequest& request)
{
    return runDialog<QString>(productionDialogs.handEntry, "handEntry", request);
}

std::optional<QString> QtOperatorUi::batchDialog(const BatchRequest& request)
{
    return runDialog<QString>(productionDialogs.batchDialog, "batchDialog", request);
}

std::optional<int> QtOperatorUi::quantityDialog(const QuantityRequest& request)
{
    return runDialog<int>(productionDialogs.quantityDialog, "quantityDialog", request);
}

std::optional<std::vector<CorrectionRow>> QtOperatorUi::correctionList(const CorrectionRequest& request)
{
    return runDialog<std::vector<CorrectionRow>>(productionDialogs.correctionList, "correctionList", request);
}

std::optional<ConnectChoice> QtOperatorUi::connectDialog()
{
    return runDialog<ConnectChoice>(productionDialogs.connectDialog, "connectDialog");
}

std::optional<AdminResult> QtOperatorUi::adminForm(const AdminFormContext& context)
{
    return runDialog<AdminResult>(productionDialogs.adminForm, "adminForm", context);
}

std::optional<IpSettings> QtOperatorUi::ipSettings(const IpSettings& current)
{
    return runDialog<IpSettings>(productionDialogs.ipSettings, "ipSettings", current);
}
