#pragma once
// The main form: the controls of TessanoForm.ui showing FormModel's state, and the
// operator's input sent back to it. The queue view shows the core's queue model.
#include "FormModel.h"

#include <QPalette>
#include <QWidget>

#include <array>
#include <memory>

class QAbstractItemModel;

namespace Ui {
class TessanoForm;
}

class TessanoForm : public QWidget {
    Q_OBJECT
public:
    TessanoForm(FormModel& model, QAbstractItemModel* queue, QWidget* parent = nullptr);
    ~TessanoForm() override;

    QWidget* widgetFor(Control c) const;
    // Shows the model's state of every control (after the core's initial update).
    void renderAll();

    // The big display font: "Courier New  Fett", 30 pixels, heaviest weight.
    static QFont bigFont();

    // Laid out for a 1024 x 768 screen: the queue shows its seven columns in full.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind();
    void render(Control c);
    void setupQueueView();
    std::optional<Control> controlOf(const QObject* object) const;

    FormModel& model;
    std::unique_ptr<Ui::TessanoForm> ui;
    std::array<QWidget*, kControlCount> widgets{};
    std::array<QPalette, kControlCount> defaultPalettes;
    std::array<QFont, kControlCount> defaultFonts;
    std::array<QString, kControlCount> defaultCaptions;
    std::array<bool, kControlCount> designReadOnly{};
    std::array<int, kControlCount> designMaxLength{};
    bool rendering = false;
};
