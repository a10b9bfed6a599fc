#pragma once
// "Liste der zu druckenden Chargen": the printed packages of a stack before its pallet
// ticket goes out. The operator checks the counts and corrects one through "Mengenangabe
// ändern" (right click, the menu key or F2 on a row); OK prints, Cancel abandons the print.
#include "OperatorUi.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class CorrectionListDialog;
}

class CorrectionListDialog : public QDialog {
    Q_OBJECT
public:
    using QuantityFn = std::function<std::optional<int>(const QuantityRequest&)>;

    CorrectionListDialog(const CorrectionRequest& request, QuantityFn editQuantity, QWidget* parent = nullptr);
    ~CorrectionListDialog() override;

    // The rows with their counts as corrected so far.
    const std::vector<CorrectionRow>& rows() const { return entries; }
    int sum() const { return total; }

    static QString countText(int packageCount);

    // Asks for the count of a row (index into rows()) and shows the new one.
    void editRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTable();
    void showSum();
    void editCurrentRow();

    std::unique_ptr<Ui::CorrectionListDialog> ui;
    QuantityFn editQuantity;
    std::vector<CorrectionRow> entries;
    int total = 0;
};
