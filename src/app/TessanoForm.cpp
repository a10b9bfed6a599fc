/*
 * Binds each Control of the form model to its widget from the designer form and keeps the two in
 * step. render copies the model's ControlState into one widget. Edits, combo activations, clicks,
 * queue row changes, focus changes and context menus go back as user* calls on the model. The
 * rendering flag is raised during every render so that Qt signals and events caused by setting a
 * widget are not passed on as operator input. bind must run before any render: it fills the widget
 * table and records each widget's design-time palette, font, caption, read-only state and maximum
 * length, which render falls back to.
 */
#include "TessanoForm.h"

#include "ui_TessanoForm.h"

#include "QueueModel.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

namespace {

QColor toColor(const Rgb& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

// The per-control arrays are indexed by the enum's value, so every Control must have a value below
// kControlCount.
std::size_t slot(Control c)
{
    return static_cast<std::size_t>(c);
}

// This gives the caption that bind records and that render uses whenever the model's caption is
// empty; widgets of any other kind record an empty caption.
QString captionOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    return {};
}

} // namespace

TessanoForm::TessanoForm(FormModel& model, QAbstractItemModel* queue, QWidget* parent)
    : QWidget(parent)
    , model(model)
    , ui(std::make_unique<Ui::TessanoForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("tessanoForm"));
    ui->queueTableView->setModel(queue);
    // bind comes first because renderAll, the focus handlers and controlOf all read the widget
    // table and defaults it fills.
    bind();
    setupQueueView();

    // Number fields take digits only; their length comes from the model.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    ui->packUnitLineEdit->setValidator(digits);
    ui->maxMisreadsLineEdit->setValidator(digits);

    connect(&model, &FormModel::changed, this, &TessanoForm::render);
    // Focus moves asked for while a focus change is under way take effect after it.
    connect(&model, &FormModel::focusRequested, this, [this](Control c) {
        if (QWidget* w = widgetFor(c))
            w->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
    // After the focus move above, which would otherwise clear the selection again.
    connect(&model, &FormModel::selectAllRequested, this, [this](Control c) {
        if (auto* edit = qobject_cast<QLineEdit*>(widgetFor(c)))
            edit->selectAll();
    }, Qt::QueuedConnection);
    // Draws every control once, so the widgets start from the model's state rather than the
    // designer's.
    renderAll();
}

TessanoForm::~TessanoForm() = default;

QFont TessanoForm::bigFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(30);
    font.setWeight(QFont::Black);
    return font;
}

QSize TessanoForm::sizeHint() const
{
    // Example: a layout asking for 900x700 gets 1000x700; the hint never falls below 1000x640 in
    // either direction.
    return QWidget::sizeHint().expandedTo(QSize(1000, 640));
}

void TessanoForm::bind()
{
    const std::pair<Control, QWidget*> table[] = {
        {Control::PackUnitLabel, ui->packUnitLabel},
        {Control::PackUnitEdit, ui->packUnitLineEdit},
        {Control::ScannedPackagesLabel, ui->scannedPackagesLabel},
        {Control::ArticleVariantLabel, ui->articleVariantLabel},
        {Control::ArticleVariantEdit, ui->articleVariantLineEdit},
        {Control::QueueView, ui->queueTableView},
        {Control::ClockField, ui->clockLineEdit},
        {Control::MisreadGroup, ui->misreadGroupBox},
        {Control::MaxMisreadsLabel, ui->maxMisreadsLabel},
        {Control::MaxMisreadsEdit, ui->maxMisreadsLineEdit},
        {Control::ActualMisreadsLabel, ui->actualMisreadsLabel},
        {Control::ActualMisreadsField, ui->actualMisreadsLineEdit},
        {Control::BulkPackingLabel, ui->bulkPackingLabel},
        {Control::ConnectionCodeField, ui->connectionCodeLineEdit},
        {Control::PrintedCountGroup, ui->printedCountGroupBox},
        {Control::PrintedCountField, ui->printedCountLineEdit},
        {Control::DelayGroup, ui->delayGroupBox},
        {Control::DelayList, ui->delayComboBox},
        {Control::BarcodeLabel, ui->barcodeLabel},
        {Control::BarcodeField, ui->barcodeLineEdit},
        {Control::ArticleVariant2Label, ui->articleVariant2Label},
        {Control::ArticleVariant2Field, ui->articleVariant2LineEdit},
        {Control::BatchLabel, ui->batchLabel},
        {Control::BatchField, ui->batchLineEdit},
        {Control::BatchChangeButton, ui->batchChangePushButton},
        {Control::AblageButton, ui->ablagePushButton},
        {Control::StockReceiptButton, ui->stockReceiptPushButton},
        {Control::SupplementButton, ui->supplementPushButton},
        {Control::BarcodeSourceLabel, ui->barcodeSourceLabel},
        {Control::BarcodeSourceList, ui->barcodeSourceComboBox},
        {Control::InfoText, ui->infoTextLabel},
        {Control::DatabaseControl, ui->databaseControlLabel},
        {Control::ScannerControl, ui->scannerControlLabel},
        {Control::PlcControl, ui->plcControlLabel},
        {Control::RelayControl, ui->relayControlLabel},
        {Control::IoBoardControl, ui->ioBoardControlLabel},
        {Control::M600Control, ui->m600ControlLabel},
        {Control::LabelPrinterControl, ui->labelPrinterControlLabel},
    };
    // This checks only the count: a missing row fails to compile, but a duplicated row would leave
    // another control's slot null, which widgetFor returns and render skips.
    static_assert(std::size(table) == kControlCount, "every control has its widget");

    for (const auto& [control, w] : table) {
        widgets[slot(control)] = w;
        defaultPalettes[slot(control)] = w->palette();
        defaultFonts[slot(control)] = w->font();
        defaultCaptions[slot(control)] = captionOf(w);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The batch field is recorded as editable even if the designer made it read-only, so
            // render's OR with the model's readOnly lets the model open and close it.
            designReadOnly[slot(control)] = edit->isReadOnly() && control != Control::BatchField;
            designMaxLength[slot(control)] = edit->maxLength();
        }
        w->installEventFilter(this);
        const Control c = control;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textEdited, this, [this, c, edit](const QString& typed) {
                if (rendering)
                    return;
                QString text = typed;
                if (c == Control::BatchField) {
                    // An upper-case field, as the batch numbers are printed.
                    text = typed.toUpper();
                    if (text != typed) {
                        const int cursor = edit->cursorPosition();
                        // setText moves the cursor to the end, so the old position is restored.
                        // Example: typing "a" between "AB" and "12" gives "ABa12" with the cursor
                        // at 3; the field becomes "ABA12" and the cursor stays at 3.
                        edit->setText(text);
                        edit->setCursorPosition(cursor);
                    }
                }
                // The model always receives the upper-cased text for the batch field.
                model.userEdit(c, text);
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            connect(combo, &QComboBox::activated, this, [this, c](int index) {
                if (!rendering)
                    model.userSelect(c, index);
            });
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            connect(button, &QPushButton::clicked, this, [this, c] {
                if (rendering)
                    return;
                model.userClick(c);
                // The core decides the check state of the push-like box.
                render(c);
            });
        }
    }
}

void TessanoForm::setupQueueView()
{
    QTableView* view = ui->queueTableView;
    // A table's context-menu events arrive at its viewport, so the filter watches it too;
    // controlOf maps the viewport back to QueueView.
    view->viewport()->installEventFilter(this);
    view->verticalHeader()->hide();
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    // The gap columns keep their few pixels instead of the style's minimum.
    header->setMinimumSectionSize(1);
    // Each column takes the width the queue model gives it before the time code column is widened
    // below.
    for (int column = 0; column < QueueModel::ColumnCount; ++column)
        view->setColumnWidth(column, QueueModel::columnWidth(column));
    // The widths were laid out for a smaller font than today's desktops use: the time code
    // column always shows a whole 18-digit package code.
    const int codeWidth = view->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('0'))) + 16;
    view->setColumnWidth(QueueModel::TimeCode, std::max(QueueModel::columnWidth(QueueModel::TimeCode), codeWidth));
    // Row height follows the view's font (its height plus 6 pixels) rather than a fixed value.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    if (view->selectionModel()) {
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    if (!rendering)
                        model.userSelect(Control::QueueView, current.isValid() ? current.row() : -1);
                });
    }
}

QWidget* TessanoForm::widgetFor(Control c) const
{
    return widgets[slot(c)];
}

std::optional<Control> TessanoForm::controlOf(const QObject* object) const
{
    // Checked first because the viewport is not in the widget table.
    if (object == ui->queueTableView->viewport())
        return Control::QueueView;
    // Linear search over all controls; an object not in the table gives nullopt, and eventFilter
    // then ignores its events.
    for (int i = 0; i < kControlCount; ++i)
        if (widgets[static_cast<std::size_t>(i)] == object)
            return static_cast<Control>(i);
    return std::nullopt;
}

void TessanoForm::renderAll()
{
    for (int i = 0; i < kControlCount; ++i)
        render(static_cast<Control>(i));
}

void TessanoForm::render(Control c)
{
    QWidget* w = widgetFor(c);
    if (!w)
        return;
    const ControlState& s = model.state(c);
    // Raised for the whole render and restored on every return, including the early one above.
    const QScopedValueRollback<bool> guard(rendering, true);

    // Colours: nothing given means the widget's own.
    QPalette pal = defaultPalettes[slot(c)];
    // Edit-like widgets take the Text and Base roles; labels, groups and buttons take WindowText
    // and Window. ButtonText and Button are set for every widget, so push buttons follow the same
    // colours.
    const bool isEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
                        || qobject_cast<QTableView*>(w);
    if (s.textColor) {
        pal.setColor(isEdit ? QPalette::Text : QPalette::WindowText, toColor(*s.textColor));
        pal.setColor(QPalette::ButtonText, toColor(*s.textColor));
    }
    if (s.background) {
        pal.setColor(isEdit ? QPalette::Base : QPalette::Window, toColor(*s.background));
        pal.setColor(QPalette::Button, toColor(*s.background));
    }
    w->setPalette(pal);
    // A non-edit widget only paints a Window colour with autofill on; turning it off when no
    // background is given brings back the design look.
    if (!isEdit)
        w->setAutoFillBackground(s.background.has_value());
    w->setFont(s.font == FontHint::Big ? bigFont() : defaultFonts[slot(c)]);

    w->setToolTip(s.toolTip);
    w->setEnabled(s.enabled);
    // An empty caption from the model falls back to the one recorded in bind.
    const QString caption = s.caption.isEmpty() ? defaultCaptions[slot(c)] : s.caption;

    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Comparing first keeps setText from moving the cursor of a field the operator is typing
        // in when the text is unchanged.
        if (edit->text() != s.text)
            edit->setText(s.text);
        // Display fields stay read-only whatever the model says; the batch field opens.
        edit->setReadOnly(s.readOnly || designReadOnly[slot(c)]);
        // A maxLength of 0 or less means the designer's limit.
        edit->setMaxLength(s.maxLength > 0 ? s.maxLength : designMaxLength[slot(c)]);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An empty item list leaves the combo's items as they are, and a list equal to the shown
        // one is not rebuilt.
        if (!s.items.isEmpty()) {
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            if (shown != s.items) {
                combo->clear();
                combo->addItems(s.items);
            }
        }
        // An index at or past the end, e.g. 5 with 3 items, clears the current item instead of
        // keeping the previous one.
        combo->setCurrentIndex(s.selected < combo->count() ? s.selected : -1);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(caption);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(caption);
        if (button->isCheckable())
            button->setChecked(s.checked);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        // The info text and the device controls show their text; the others their caption.
        const bool showsText = c == Control::InfoText || !s.text.isEmpty();
        label->setText(showsText ? s.text : caption);
    } else if (auto* table = qobject_cast<QTableView*>(w)) {
        const QModelIndex current = table->currentIndex();
        // A negative selection clears the table; otherwise the row is selected only when it is not
        // already current, so the same row is not selected again on every render.
        if (s.selected < 0) {
            table->clearSelection();
        } else if (!current.isValid() || current.row() != s.selected) {
            table->selectRow(s.selected);
        }
    }

    w->setVisible(s.visible);
    if (s.raised)
        w->raise();
}

bool TessanoForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ContextMenu: {
        const std::optional<Control> c = controlOf(watched);
        // Events raised during a render, such as focus leaving a widget that setEnabled or
        // setVisible just turned off, are not reported as operator actions.
        if (!c || rendering)
            break;
        if (event->type() == QEvent::FocusIn) {
            model.userFocusIn(*c);
        } else if (event->type() == QEvent::FocusOut) {
            model.userFocusOut(*c);
        } else {
            // The model hears every context click. Only the batch field's event is consumed
            // afterwards, so its standard edit menu never opens while the other widgets keep
            // theirs.
            model.userContextClick(*c);
            // The batch field's right click belongs to the station (it opens the field).
            if (*c == Control::BatchField)
                return true;
        }
        break;
    }
    default:
        break;
    }
    // Every event except the batch field's context menu goes on to the default handling.
    return QWidget::eventFilter(watched, event);
}
