#pragma once
// "Verbinde mit Server": how to go on when the server names no database — the standard or
// the backup database, another try, or emergency mode. The dialog only answers; its caller
// acts. Escape and closing count as "Wiederholen".
#include "OperatorUi.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ConnectDialog;
}

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* parent = nullptr);
    ~ConnectDialog() override;

    // The answer; exec() also returns its code.
    ConnectChoice choice() const { return answer; }

    void accept() override;
    void reject() override;

private:
    void finish(ConnectChoice choice);

    std::unique_ptr<Ui::ConnectDialog> ui;
    ConnectChoice answer = ConnectChoice::Retry;
};
