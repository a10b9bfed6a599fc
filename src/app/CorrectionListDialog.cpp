/*
 * Shows a copy of the request's rows in a three-column table (code, an empty column, count) and
 * keeps a running total of the counts. A right click or the menu key on a row, and F2 on the
 * current row, all reach editRow(). editRow() asks the supplied quantity callback for a new count,
 * then updates the copied row, its count cell and the sum. The caller reads rows() and sum()
 * afterwards; the request itself is never changed.
 */
#include "CorrectionListDialog.h"

#include "ui_CorrectionListDialog.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace {
constexpr int kCodeColumn = 0;
constexpr int kCountColumn = 2;
} // namespace

CorrectionListDialog::CorrectionListDialog(const CorrectionRequest& request, QuantityFn quantityFn,
                                           QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CorrectionListDialog>())
    , editQuantity(std::move(quantityFn))
    , entries(request.rows)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Liste der Chargen für Ablage%1").arg(request.stackIndex + 1));
    ui->articleTextLineEdit->setText(request.articleText);
    ui->articleNumberLineEdit->setText(request.articleNumber);

    QTableWidget* table = ui->packageTableWidget;
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({QStringLiteral("Barcode"), QStringLiteral(" "), QStringLiteral("Menge")});
    table->horizontalHeaderItem(kCodeColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeaderItem(kCountColumn)->setTextAlignment(Qt::AlignCenter);
    table->setColumnWidth(kCodeColumn, 244);
    table->setColumnWidth(1, 50);
    table->setColumnWidth(kCountColumn, 100);
    // The header only labels the columns: no sorting, no clicking, no highlight.
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // The minimum width is the three column widths (244 + 50 + 100 = 394), plus the vertical
    // scroll bar and both frame edges, so all columns fit even while the scroll bar is shown.
    table->setMinimumWidth(244 + 50 + 100 + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
    fillTable();
    showSum();

    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& pos) {
        // The menu key reports the position of the current row.
        const QModelIndex index = table->indexAt(pos);
        if (!index.isValid())
            return;
        table->selectRow(index.row());
        editRow(index.row());
    });
    // Sends the table's events through eventFilter(), which takes F2 before the table handles the
    // key itself.
    table->installEventFilter(this);

    // An empty list gets no current row; editCurrentRow() then sees -1 and does nothing.
    if (!entries.empty())
        table->setCurrentCell(0, kCodeColumn);
    table->setFocus();
}

CorrectionListDialog::~CorrectionListDialog() = default;

// F2 on the list changes the count of the current row, as a right click does.
bool CorrectionListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->packageTableWidget && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        editCurrentRow();
        // Returning true consumes the key, so the table does not act on F2 as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString CorrectionListDialog::countText(int packageCount)
{
    // Right-aligns the count in a field two characters wide: 5 gives "-  5 -" and 12 gives "- 12
    // -"; a three-digit count widens the field.
    return QStringLiteral("- %1 -").arg(packageCount, 2);
}

void CorrectionListDialog::fillTable()
{
    QTableWidget* table = ui->packageTableWidget;
    table->setRowCount(static_cast<int>(entries.size()));
    total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int row = static_cast<int>(i);
        const CorrectionRow& entry = entries[i];
        auto* code = new QTableWidgetItem(entry.codeText);
        code->setData(Qt::UserRole, entry.entryIndex);
        table->setItem(row, kCodeColumn, code);
        table->setItem(row, 1, new QTableWidgetItem);
        auto* count = new QTableWidgetItem(countText(entry.packageCount));
        count->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, kCountColumn, count);
        total += entry.packageCount;
    }
}

void CorrectionListDialog::showSum()
{
    ui->sumLineEdit->setText(QString::number(total));
}

void CorrectionListDialog::editCurrentRow()
{
    const int row = ui->packageTableWidget->currentRow();
    if (row >= 0)
        editRow(row);
}

void CorrectionListDialog::editRow(int row)
{
    // Out-of-range rows and a missing callback return quietly, so the context-menu and F2 paths
    // need no checks of their own.
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size() || !editQuantity)
        return;
    CorrectionRow& entry = entries[static_cast<std::size_t>(row)];
    const std::optional<int> count = editQuantity(QuantityRequest{entry.codeText, entry.packageCount});
    // When the callback returns no value, the row, its cell and the sum stay unchanged.
    if (!count)
        return;
    // Adjusts the total by the difference instead of summing again: a total of 30 with a row going
    // from 10 to 7 becomes 30 + (7 - 10) = 27.
    total += *count - entry.packageCount;
    entry.packageCount = *count;
    ui->packageTableWidget->item(row, kCountColumn)->setText(countText(entry.packageCount));
    showSum();
}
