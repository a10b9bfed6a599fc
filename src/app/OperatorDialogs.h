#pragma once
// Puts the production steps' own dialogs behind the operator port: hand entry, batch
// number, correction list, quantity, connect dialog and IP settings, each run modally over the
// station's window with the port's message boxes and sounds.
#include "QtOperatorUi.h"

#include <functional>

class CScanners;

class OperatorDialogs {
public:
    struct Context {
        QtOperatorUi* ui = nullptr;
        // Binds the hand-entry dialog's own scanner to the station's scanner implementation.
        std::function<void(CScanners&)> bindHandScanner;
    };

    // Fills the six hooks of `dialogs`; the others stay as they are.
    static void install(ProductionDialogs& dialogs, const Context& context);

    // "Mengenangabe ändern" over `parent`; nullopt when cancelled.
    static std::optional<int> runQuantity(QtOperatorUi& ui, const QuantityRequest& request, QWidget* parent);
};
