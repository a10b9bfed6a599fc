#pragma once
// What moves packages through and out of the queue: a package marked by the machine, the
// marked queue entry deleted, the last marked package taken back, the test key; and the
// operator's fields "Verpackungseinheit" and "Verzögerung" and the "Z" button.
#include "Commands.h"
#include "ProductionActions.h"

#include <QString>

#include <cstdint>

class CSettings;
class FormModel;
class FormPresenter;
class OperatorUi;
class PackageQueue;
class ProductionState;
class QueueModel;
class StationComponents;
class TimerPort;
struct InkJetParams;

class QueueCommands {
public:
    // "Verpackungseinheit" when the operator leaves it: 0, or 10 to 150 plates.
    static constexpr int kMinPlates = 10;
    static constexpr int kMaxPlates = 150;
    static constexpr int kM600InitDelayMs = 4000;

    // Raised by the test key on a scanner-fed station.
    using MisreadFn = std::function<void(int16_t flag)>;

    QueueCommands(ProductionState& state, const CSettings& settings, InkJetParams& params, FormModel& form,
                  OperatorUi& ui, TimerPort& timers, StationComponents& components, QueueModel& queue,
                  PackageQueue& packages, FormPresenter& presenter, ProductionActions actions, MisreadFn misread);

    // A package has been marked (Ctrl+Shift+F12, PLC, I/O board).
    void OnPackageDone();

    // "Markierten löschen" (Del).
    void DeleteMarked();
    CommandState DeleteMarkedState() const;
    // "Zuletzt bedruckten löschen" (F7).
    void DeleteLastPrinted();
    CommandState DeleteLastPrintedState() const;
    // Test key (Ctrl+Alt+F12): one package more.
    void SimulatePackage();

    // "Verpackungseinheit".
    void OnPackUnitEdited(const QString& text);
    void OnPackUnitLeft();
    // "Verzögerung".
    void OnDelaySelected(int index);
    // The "Z" button: reload the station's supplementary texts.
    void ReloadSupplementTexts();

private:
    bool KeepsMarkedRows() const;

    ProductionState& state;
    const CSettings& settings;
    InkJetParams& params;
    FormModel& form;
    OperatorUi& ui;
    TimerPort& timers;
    StationComponents& components;
    QueueModel& queue;
    PackageQueue& packages;
    FormPresenter& presenter;
    ProductionActions actions;
    MisreadFn misread;
};
