#pragma once
// The production controller of the station: owns the production state and the areas of
// the production logic, and turns device notifications, timers and commands into production
// steps. Knows no widget; talks to the outside only through the ports of StationContext.
#include "Commands.h"
#include "StationContext.h"
#include "StationView.h"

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
class ProductionState;
class QueueModel;
class StateFiles;
class StationAreas;
class StationComponents;

class CTessanoView : public QObject, public StationView {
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

    // The administrator form's "Simatic" button: the PLC application mode.
    void OnPlcMode(int mode);
    // WM_SERVER_SELECT from the IP server window or the connect dialog.
    void OnServerSelection(int selection, const std::optional<QString>& text);

    // --- What the areas ask of the form (StationView) ---
    int ShowMessage(const QString& text, const QString& caption, int type, bool forcePopUp = false) override;
    void SetErrMsg(const QString& text) override;
    void ReportError(long code, int type = kStationError) override;
    void SendCommand(CommandId id) override;
    void PostCommand(CommandId id) override;
    void Post(std::function<void()> call) override;
    void RefreshControls() override;
    void SendToInkjet(bool force) override;
    void InitInkjet() override;
    void PackageDone(int sequenceNo) override;
    void PalletPrinted() override;
    bool ConnectionLost() override;
    void ExitProgram(int code) override;

    // --- Machine and form operations ---
    void HaltMachine();
    void StopProduction();
    void StartProduction();
    void ToggleProduction();
    bool IsMachineRunning() const;
    void EnableHandInput(bool fromScanner);
    void ShowMisreadGroup(bool show);
    void SetupQueueColumns();

    QueueModel& queue();
    ProductionState& state();
    const ProductionState& state() const;
    StationComponents& components();
    // The owner of the state file and the backup.
    StateFiles& stateFiles();
    // Null until the first ReportError.
    ErrMsgs* errorModule();
    // The areas of the production logic.
    StationAreas& areas();
    PrintJob& printJob();
    DatabaseConnection& databaseConnection();
    InkjetDispatch& inkjet();
    M600Control& m600();
    const ArticleLists& articleLists() const;

private:
    bool AppTypeIs(AppType type) const;

    // Steps of the initial update, in their order.
    void BindComponents();
    void ResetStackLists();
    void ShowWaitingForBarcode();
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

    struct Parts;
    std::unique_ptr<Parts> p;
};
