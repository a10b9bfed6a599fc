/*
 * Turns each of the four buttons into one buttonCode emission that carries its AdminResult value
 * as an int; the page does nothing else with the clicks.
 */
#include "CM600Props.h"

#include "OperatorUi.h"
#include "ui_CM600Props.h"

CM600Props::CM600Props(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::CM600Props>())
{
    ui->setupUi(this);
    // The inner lambda captures the code by value, so each connection keeps its own.
    const auto route = [this](QPushButton* button, AdminResult code) {
        connect(button, &QPushButton::clicked, this, [this, code] { emit buttonCode(static_cast<int>(code)); });
    };
    route(ui->initSettingsPushButton, AdminResult::InitSettings);
    route(ui->labelSettingsPushButton, AdminResult::LabelSettings);
    route(ui->interfaceSettingsPushButton, AdminResult::InterfaceSettings);
    route(ui->initialisePushButton, AdminResult::InitInkjet);
}

CM600Props::~CM600Props() = default;
