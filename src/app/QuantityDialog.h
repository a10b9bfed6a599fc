#pragma once
// "Mengenangabe ändern": the package count of one entry of the list to be printed.
#include "OperatorUi.h"

#include <QDialog>

#include <memory>

namespace Ui {
class QuantityDialog;
}

class QuantityDialog : public QDialog {
    Q_OBJECT
public:
    // Counts run from 0 (the package drops out of the sum) to this, or to the count
    // given when it is larger.
    static constexpr int kMaxCount = 9999;

    explicit QuantityDialog(const QuantityRequest& request, QWidget* parent = nullptr);
    ~QuantityDialog() override;

    int quantity() const;

private:
    std::unique_ptr<Ui::QuantityDialog> ui;
};
