#pragma once
// The production controller of the station: owns the production state and turns device
// notifications, timers and commands into production steps. Knows no widget; talks to the
// outside only through the ports of StationContext.
#include "Commands.h"
#include "StationContext.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

enum class AppType;
class ArticleLists;
class DatabaseConnection;
class ErrMsgs;
class InkjetDispatch;
class M600Control;
class PrintJob;
class ProductionPath;
class ProductionState;
class QueueModel;
class StationComponents;

class CTessanoView : public QObject {
    Q_OBJECT
public:
    explicit CTessanoView(const StationContext& context, QObject* parent = nullptr);
    ~CTessanoView() override;

    // --- Lifecycle, called by the application ---
    // First showing of the form. Its first step binds the device components
    // ("Konnte ... nicht einbinden!" on failure). Runs once.
    void OnInitialUpdate();
    // Every later showing of the form.
    void OnShowWindow();
    // The form window goes away: the label printer's port is closed.
    void OnDestroy();

    // --- Commands ---
    CommandState UpdateCommand(CommandId id) const;
    // The operator's menu entry or key: runs the command now when it is enabled.
    void ExecuteCommand(CommandId id);
    // Runs the command after the current handler (a posted command).
    void PostCommand(CommandId id);

    // The administrator form's "Simatic" button: the PLC application mode.
    void OnPlcMode(int mode);

    // --- Operations offered to the production steps ---
    // Timed pop-up in PLC mode (or when forced), modal box otherwise; returns the box's
    // answer, msgbox::IdOk for a pop-up.
    int ShowMessage(const QString& text, const QString& caption, int type, bool forcePopUp = false);
    void SetErrMsg(const QString& text);
    void ReportError(long code, int type);
    void HaltMachine();
    void StopProduction();
    void StartProduction();
    void ToggleProduction();
    bool IsMachineRunning() const;
    void RefreshControls();
    void EnableHandInput(bool fromScanner);
    void ShowMisreadGroup(bool show);
    void SetupQueueColumns();

    QueueModel& queue();
    // The print job, for the steps that print a pallet ticket themselves.
    PrintJob& printJob();
    ProductionState& state();
    const ProductionState& state() const;
    StationComponents& components();
    // Null until the first ReportError.
    ErrMsgs* errorModule();
    // Barcode intake, batch numbers, queue commands, correction dialog, pallet change.
    ProductionPath& production();
    // Database connection with emergency mode, inkjet dispatch and M600 control.
    DatabaseConnection& databaseConnection();
    InkjetDispatch& inkjet();
    M600Control& m600();
    const ArticleLists& articleLists() const;
    // WM_SERVER_SELECT from the IP server window or the connect dialog.
    void OnServerSelection(int selection, const std::optional<QString>& text);

private:
    void RegisterCommands();
    void RegisterTimers();
    void ConnectFormInput();
    static QString DefaultText(CommandId id);
    void RunCommand(CommandId id);
    void OnMaxMisreads();
    void ConnectProductionPath();
    void ConnectInkjetAndDatabase();
    void ConnectPrintJob();
    // jobRecord to the inkjet, and the M600 initialisation, for the production path.
    void SendJobToInkjet(bool force);
    void InitInkjet();
    bool AppTypeIs(AppType type) const;

    // Steps of the initial update, in their order.
    void BindComponents();
    void ResetStackLists();
    void ShowWaitingForBarcode();
    void SetBackupPath();
    void FitFrameToForm();
    void StartClock();
    void DecidePlcMode();
    void ApplyBarcodeSource();
    void OpenLineScanner();
    void ShowMaxErrors();
    void DetectMarkingDevices();
    void StartDatabaseConnection();
    void ShowStationMode();
    void OpenPlcLink();
    void SetUpMarkingDevice();
    void CheckLabelPort();

    struct Parts;
    std::unique_ptr<Parts> p;
};
