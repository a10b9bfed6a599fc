#pragma once
// Writes the production state into the form's controls: the layout the form starts with,
// the member fields, the queue columns, the misread group, hand input and the device
// controls' visibility. Reads only; the production steps decide.
#include <QString>

class CSettings;
class ClockPort;
class FormModel;
class ProductionState;
class StationComponents;
struct InkJetParams;

class FormPresenter {
public:
    FormPresenter(ProductionState& state, const CSettings& settings, const InkJetParams& params,
                  FormModel& form, StationComponents& components, const ClockPort& clock);

    // The form as its resource builds it, before the initial update.
    void ApplyResourceLayout();
    // The members written into their fields.
    void ShowMembers();
    // Fonts, colours, limits and tooltips set once at start.
    void ApplyInitialLook();

    void SetupQueueColumns();
    void ShowMisreadGroup(bool show);
    // Form side of the barcode source: fields, "Ablage X", scanner control (closed when
    // barcodes no longer come from the scanner).
    void EnableHandInput(bool fromScanner);
    void RefreshControls();

    // Timer 1.
    void ShowClock();
    void ShowPrintedCount();
    // "Verpackungseinheit" written by the station (a new job, a pallet change, a restart).
    // In PLC mode the PLC receives it as it would an operator's entry.
    void ShowPlatesPerPackage(int plates);
    void ShowMaxMisreads();
    void ShowMisreads();
    // The relay card's or the I/O board's control, as the relay type says.
    void ShowRelayControls();
    // The "Z" button: shown with the station's supplementary texts while they are known.
    void ShowSupplementButton();

    // The form can be drawn on: set at the first initial-update step.
    void SetFormReady() { formReady = true; }
    bool FormReady() const { return formReady; }

private:
    ProductionState& state;
    const CSettings& settings;
    const InkJetParams& params;
    FormModel& form;
    StationComponents& components;
    const ClockPort& clock;
    bool formReady = false;
};
