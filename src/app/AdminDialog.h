#pragma once
// "Administratormaske": the station's configuration, edited in memory. Some selections take
// effect the moment they are made (mode, inkjet type, relay type, the M600's I/O board use
// and port, the server database switch) and stay even when the form is cancelled; the rest
// is copied into the settings by "&Speichern". The form also shows which device file each
// "Com" number means and which implementation each device uses.
#include "OperatorUi.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class AdminDialog;
}
class CInkJetProps;
class QPushButton;
class QtOperatorUi;
struct ProductionDialogs;

class AdminDialog : public QDialog {
    Q_OBJECT
public:
    // Choices kept while the program runs and never stored: nothing else in the station
    // reads them.
    struct Session {
        bool reverseSide = false;  // the reverse-side page is shown
        bool useStopJet = false;   // "Stop Strahl verwenden"
    };
    struct Hooks {
        // The warning sound of a stored mode the form does not offer.
        std::function<void(int type)> sound;
        // "Einstellungen für IP Kommunikation"; nullopt: cancelled.
        std::function<std::optional<IpSettings>(const IpSettings&)> ipSettings;
    };

    // The form closes with QDialog::Rejected ("Ab&brechen"), AdminResult::Save or one of the
    // M600 page's codes. `context` must name the settings and the inkjet parameters.
    AdminDialog(const AdminFormContext& context, Session& session, Hooks hooks, QWidget* parent = nullptr);
    ~AdminDialog() override;

    // Every control from the settings in memory (on opening and with "&Zurück").
    void loadControls();
    // Whether the last save changed a device file or a device's implementation.
    bool deviceChoicesChanged() const { return devicesChanged; }
    CInkJetProps& inkjetSheet() const;

    // Puts the form behind the operator port. `deviceChoicesSaved` runs after a save that
    // changed a device choice, before the station writes its settings.
    static void install(ProductionDialogs& dialogs, QtOperatorUi& ui, std::function<void()> deviceChoicesSaved);

private:
    void fillLists();
    void loadMachineList();
    void loadDevices();
    void applyModeLayout(int mode);
    void showInkjetGroup(bool show);
    void showM600IoRows();
    void showCaption(QPushButton* button, bool on);
    void showZebraPort(bool show);
    void save();
    bool saveDevices();
    void editIpSettings();

    std::unique_ptr<Ui::AdminDialog> ui;
    AdminFormContext context;
    CSettings& settings;
    InkJetParams& params;
    Session& session;
    Hooks hooks;
    bool devicesChanged = false;
};
