#pragma once
// "Batchnummern einlesen": the batch number of one package, typed by the operator. Only a
// text of exactly 10 characters is taken; anything else is explained and the field emptied.
#include "OperatorUi.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class BatchNumberDialog;
}

class BatchNumberDialog : public QDialog {
    Q_OBJECT
public:
    // text, caption, message-box type (msgbox::Stop ...)
    using MessageFn = std::function<void(const QString& text, const QString& caption, int type)>;

    static constexpr int kBatchLength = 10;

    BatchNumberDialog(const BatchRequest& request, MessageFn message, QWidget* parent = nullptr);
    ~BatchNumberDialog() override;

    // The refusal text for a typed batch of another length than 10.
    static QString invalidText(const QString& typed);

    // The accepted batch number; valid after the dialog ended with OK.
    QString batch() const { return accepted; }

    void accept() override;

private:
    std::unique_ptr<Ui::BatchNumberDialog> ui;
    MessageFn message;
    QString accepted;
};
