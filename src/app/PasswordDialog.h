#pragma once
// "Administratorkennung": a masked entry checked against the expected password. A wrong
// entry only sounds; the prompt stays open with the entry as typed, without a limit.
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class PasswordDialog;
}

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    using CheckFn = std::function<bool(const QString& entry)>;

    PasswordDialog(const QString& prompt, CheckFn check, std::function<void()> errorSound,
                   QWidget* parent = nullptr);
    ~PasswordDialog() override;

    void accept() override;

private:
    std::unique_ptr<Ui::PasswordDialog> ui;
    CheckFn check;
    std::function<void()> errorSound;
};
