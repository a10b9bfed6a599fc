/*
 * Builds the administrator form over the station settings, the ink-jet parameters and a
 * per-session state, all held by reference. The constructor fills the lists, wires the handlers
 * and calls loadControls, which copies stored values into the controls and corrects some of them
 * on the way. List choices the administrator makes are written to the settings at once and reshape
 * the form through applyModeLayout and showM600IoRows. save copies the remaining controls and ends
 * the dialog with AdminResult::Save. install registers a factory that builds and runs the dialog
 * modally on each request, sharing one Session across openings.
 */
#include "AdminDialog.h"

#include "CInkJetProps.h"
#include "CSettings.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "QtOperatorUi.h"
#include "StationTypes.h"
#include "ui_AdminDialog.h"

#include <QRegularExpressionValidator>
#include <QStyle>

#include <array>

namespace {

// Port lists offer "0" (not configured) to "8".
constexpr int kPortCount = 9;

// The implementations each device can be bound to by name; an administrator may type the
// name of a plugin instead.
struct DeviceChoice {
    const char* key;  // key in section "Components"
    // A pointer to member of the generated form, so one table drives the filling, loading and
    // saving of all eight component boxes.
    QComboBox* Ui::AdminDialog::*box;
    std::initializer_list<const char*> names;
};
// Built once on first use; its order is the order in which the boxes are filled, loaded and saved.
const std::array<DeviceChoice, 8>& deviceChoices()
{
    static const std::array<DeviceChoice, 8> choices = {{
        {"Scanner", &Ui::AdminDialog::scannerComponentComboBox, {"sim", "serial", "none"}},
        {"Simatic", &Ui::AdminDialog::simaticComponentComboBox, {"sim", "modbus", "none"}},
        {"M600", &Ui::AdminDialog::m600ComponentComboBox, {"sim", "none"}},
        {"Zebra", &Ui::AdminDialog::zebraComponentComboBox, {"sim", "zpl-serial", "zpl-tcp", "none"}},
        {"Relais", &Ui::AdminDialog::relaisComponentComboBox, {"sim", "modbus", "none"}},
        {"Apci", &Ui::AdminDialog::apciComponentComboBox, {"sim", "modbus", "none"}},
        {"IPTalk", &Ui::AdminDialog::ipTalkComponentComboBox, {"sim", "tcp", "none"}},
        {"Database", &Ui::AdminDialog::databaseComponentComboBox, {"sqlite", "postgres"}},
    }};
    return choices;
}

// What each mode shows (the selected mode is AppType; modes the list no longer offers are
// laid out as the standard machine).
struct ModeLayout {
    bool simatic;        // "Simatic:" row and button
    bool inkjetGroup;    // "Ink - Jet:" row, "Inkjet Typ:" label and the inkjet pages
    bool inkjetTypeList;
    bool relaisList;
    bool relaisLabel;
    bool directPacking;  // "Text Palettenzettel" and "Ableger2"
};
// Mode 1 hides every optional row, and mode 2 shows all but the relais label. Mode 0 and any value
// without a case get the default layout.
ModeLayout layoutOf(int mode)
{
    switch (mode) {
    case 1: return {false, false, false, false, false, false};
    case 2: return {true, true, true, true, false, true};
    case 3: return {true, true, true, false, false, false};
    default: return {false, true, true, true, true, false};
    }
}

// Adds at most count labels and never reads past the span: a count of 5 over 3 labels adds 3.
void fillLabels(QComboBox* list, std::span<const char* const> labels, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < labels.size(); ++i)
        list->addItem(QString::fromUtf8(labels[i]));
}

// The entry for a stored value, or none when the list does not offer it.
void select(QComboBox* list, int index)
{
    // For example, a stored port 9 in a list of "0" to "8" (nine entries) has no entry, so the
    // list shows nothing.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

} // namespace

// The settings, ink-jet parameters and session are kept by reference. So context.settings and
// context.inkJetParams must be non-null, and all three must outlive the dialog.
AdminDialog::AdminDialog(const AdminFormContext& c, Session& s, Hooks h, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::AdminDialog>()),
      context(c),
      settings(*c.settings),
      params(*c.inkJetParams),
      session(s),
      hooks(std::move(h))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ipSettingsToolButton->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // The lists are filled before any handler is connected and before loadControls, so the
    // selections made there find their entries.
    fillLists();

    // Applied at once: only what the administrator selects, not what loading shows.
    connect(ui->appTypeComboBox, &QComboBox::activated, this, [this](int mode) {
        // The setting is written first because showM600IoRows reads it.
        settings.AppType = mode;
        applyModeLayout(mode);
        showM600IoRows();
    });
    connect(ui->inkjetTypeComboBox, &QComboBox::activated, this, [this](int type) {
        settings.InkjetType = type;
        // A hidden group is brought up to date by showInkjetGroup when it appears.
        if (!ui->inkjetGroupBox->isHidden())
            ui->inkjetSheet->SetType(type, session.reverseSide);
        showM600IoRows();
    });
    connect(ui->relaisTypeComboBox, &QComboBox::activated, this, [this](int type) {
        settings.RelaisType = type;
        showM600IoRows();
    });
    connect(ui->apciForM600ComboBox, &QComboBox::activated, this, [this](int use) {
        settings.Apci1500ForM600 = use;
        showM600IoRows();
    });
    connect(ui->m600ApciPortComboBox, &QComboBox::activated, this,
            [this](int index) { settings.M600ApciPort = index + 1; });
    connect(ui->ipTalkPushButton, &QPushButton::clicked, this, [this](bool on) {
        settings.UseIPTalk = on ? 1 : 0;
        showCaption(ui->ipTalkPushButton, on);
        ui->ipSettingsToolButton->setVisible(on);
    });
    connect(ui->reverseSideCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        // Kept in the shared Session rather than in the settings, so it lasts across openings of
        // the form but is not saved.
        session.reverseSide = on;
        ui->inkjetSheet->SetType(settings.InkjetType, on);
    });

    connect(ui->zebraPushButton, &QPushButton::clicked, this, [this](bool on) {
        showCaption(ui->zebraPushButton, on);
        showZebraPort(on);
    });
    connect(ui->ableger2PushButton, &QPushButton::clicked, this,
            [this](bool on) { showCaption(ui->ableger2PushButton, on); });
    connect(ui->simaticPushButton, &QPushButton::clicked, this, [this] {
        // Sends the mode straight away: 1 for bulk packing, 0 otherwise. Without a sendPlcMode
        // callback, the button does nothing.
        if (context.sendPlcMode)
            context.sendPlcMode(settings.AppType == static_cast<int>(AppType::BulkPacking) ? 1 : 0);
    });
    connect(ui->ipSettingsToolButton, &QToolButton::clicked, this, &AdminDialog::editIpSettings);
    // Ends the dialog with the sheet's code, which install hands back as an AdminResult.
    connect(ui->inkjetSheet, &CInkJetProps::m600Code, this, [this](int code) { done(code); });
    connect(ui->savePushButton, &QPushButton::clicked, this, &AdminDialog::save);
    // Back reloads from the settings, which already hold the list choices applied above. So only
    // the other controls return to their stored values.
    connect(ui->backPushButton, &QPushButton::clicked, this, &AdminDialog::loadControls);

    loadControls();
}

AdminDialog::~AdminDialog() = default;

CInkJetProps& AdminDialog::inkjetSheet() const
{
    return *ui->inkjetSheet;
}

void AdminDialog::fillLists()
{
    // Each port list gets entries 0 to 8, so an index equals the port number.
    for (QComboBox* list : {ui->etiketPortComboBox, ui->inkjetPortComboBox, ui->handScannerPortComboBox,
                            ui->scannerPortComboBox, ui->simaticPortComboBox})
        for (int port = 0; port < kPortCount; ++port)
            list->addItem(QString::number(port));
    fillLabels(ui->inkjetTypeComboBox, inkjetTypeLabels(), inkjetTypeLabels().size());
    fillLabels(ui->relaisTypeComboBox, relaisTypeLabels(), relaisTypeLabels().size());
    fillLabels(ui->barcodeLengthComboBox, barcodeLengthLabels(), barcodeLengthLabels().size());
    // Every stored mode has its text, but only the first ones are offered.
    fillLabels(ui->appTypeComboBox, appTypeLabels(), static_cast<std::size_t>(kOfferedAppTypes));

    // A plugin name is a file name in the plugin folder, never a path.
    const QRegularExpression pluginName(QStringLiteral("[A-Za-z0-9_-]{0,64}"));
    for (const DeviceChoice& choice : deviceChoices()) {
        // Reaches the box through the table's pointer to member; the validator below is owned by
        // the box.
        QComboBox* box = (*ui).*choice.box;
        for (const char* name : choice.names)
            box->addItem(QString::fromLatin1(name));
        box->setValidator(new QRegularExpressionValidator(pluginName, box));
    }
}

void AdminDialog::loadControls()
{
    // The stored order of the form: later steps rely on the corrections of earlier ones.
    (settings.UseCheckSum ? ui->checkSumOnRadioButton : ui->checkSumOffRadioButton)->setChecked(true);
    (settings.UseUNR ? ui->unrOnRadioButton : ui->unrOffRadioButton)->setChecked(true);
    ui->savePathLineEdit->setText(QString::fromStdString(settings.SavePath));
    // An out-of-range relais type is reset to 0 in the settings themselves, not only in the list.
    if (settings.RelaisType < 0 || settings.RelaisType > 2)
        settings.RelaisType = 0;
    select(ui->relaisTypeComboBox, settings.RelaisType);
    select(ui->barcodeLengthComboBox, settings.BarcodeLength);
    loadMachineList();

    select(ui->etiketPortComboBox, settings.EtiketPort);
    select(ui->inkjetPortComboBox, settings.InkJetPort);
    select(ui->handScannerPortComboBox, settings.MS10Port);
    select(ui->scannerPortComboBox, settings.ScannerPort);
    select(ui->simaticPortComboBox, settings.SimaticPort);
    // Stored passwords are hashes: nothing to show; a typed text replaces them.
    ui->emergencyPasswordLineEdit->clear();
    ui->adminPasswordLineEdit->clear();

    if (settings.AppType >= kOfferedAppTypes) {
        // A mode of an older station: kept as it is, with no entry chosen.
        if (hooks.sound)
            hooks.sound(msgbox::Exclamation);
        ui->appTypeComboBox->setCurrentIndex(-1);
    } else {
        select(ui->appTypeComboBox, settings.AppType);
    }
    select(ui->inkjetTypeComboBox, settings.InkjetType);
    if (params.BarCodeOption > 3)
        params.BarCodeOption = 4;
    // Uses the stored mode, not the list's selection, which is empty for a mode that is not
    // offered.
    applyModeLayout(settings.AppType);

    // Each toggle shows "Ja" or "Nein" to match its checked state.
    ui->zebraPushButton->setChecked(settings.ZebraDrucker != 0);
    showCaption(ui->zebraPushButton, settings.ZebraDrucker != 0);
    showZebraPort(settings.ZebraDrucker != 0);
    ui->ableger2PushButton->setChecked(settings.Ableger2 != 0);
    showCaption(ui->ableger2PushButton, settings.Ableger2 != 0);
    ui->palZettelLineEdit->setText(QString::fromStdString(settings.PalZettelTitel));
    ui->ipTalkPushButton->setChecked(settings.UseIPTalk != 0);
    showCaption(ui->ipTalkPushButton, settings.UseIPTalk != 0);
    ui->ipSettingsToolButton->setVisible(settings.UseIPTalk != 0);

    ui->inkjetSheet->load(params, session.useStopJet);
    ui->reverseSideCheckBox->setChecked(session.reverseSide);
    if (!ui->inkjetGroupBox->isHidden())
        ui->inkjetSheet->SetType(settings.InkjetType, session.reverseSide);

    select(ui->apciForM600ComboBox, settings.Apci1500ForM600);
    // Stored port 1 selects index 0; a stored 0 gives -1 and so no entry.
    select(ui->m600ApciPortComboBox, settings.M600ApciPort - 1);
    showM600IoRows();

    loadDevices();
}

void AdminDialog::loadMachineList()
{
    QComboBox* list = ui->machineComboBox;
    list->clear();
    // A null or empty machine table leaves the list empty and disabled, and save then keeps the
    // stored TessanoID.
    const bool loaded = context.machineTable && !context.machineTable->empty();
    list->setEnabled(loaded);
    if (!loaded)
        return;
    for (const MachineRecord& machine : *context.machineTable) {
        // Each entry carries its machine number as data, which save stores.
        list->addItem(QStringLiteral("%1 - %2").arg(machine.machineNumber).arg(fromFixed(machine.name)),
                      machine.machineNumber);
    }
    // findData gives -1 when TessanoID is not in the table, which leaves nothing selected.
    list->setCurrentIndex(list->findData(settings.TessanoID));
}

void AdminDialog::loadDevices()
{
    const std::array<QLineEdit*, 8> serial = {ui->com1LineEdit, ui->com2LineEdit, ui->com3LineEdit,
                                              ui->com4LineEdit, ui->com5LineEdit, ui->com6LineEdit,
                                              ui->com7LineEdit, ui->com8LineEdit};
    // settings.SerialDevices must hold at least eight entries, one per line edit.
    for (std::size_t i = 0; i < serial.size(); ++i)
        serial[i]->setText(QString::fromStdString(settings.SerialDevices[i]));
    for (const DeviceChoice& choice : deviceChoices())
        ((*ui).*choice.box)->setCurrentText(QString::fromStdString(settings.component(choice.key)));
}

void AdminDialog::applyModeLayout(int mode)
{
    const ModeLayout layout = layoutOf(mode);
    showAll({ui->simaticLabel, ui->simaticComLabel, ui->simaticPortComboBox, ui->simaticPushButton},
               layout.simatic);
    ui->simaticPushButton->setEnabled(layout.simatic);
    showInkjetGroup(layout.inkjetGroup);
    // setCurrentIndex does not emit activated, so settings.InkjetType keeps its value until save
    // reads the list.
    if (!layout.inkjetTypeList)
        ui->inkjetTypeComboBox->setCurrentIndex(static_cast<int>(InkjetType::None));
    ui->inkjetTypeComboBox->setVisible(layout.inkjetTypeList);
    ui->relaisTypeComboBox->setVisible(layout.relaisList);
    ui->relaisTypeLabel->setVisible(layout.relaisLabel);
    showAll({ui->palZettelLabel, ui->palZettelLineEdit, ui->ableger2Label, ui->ableger2PushButton},
               layout.directPacking);
    // The machine row is shown in every mode.
    showAll({ui->machineLabel, ui->machineComboBox}, true);
}

void AdminDialog::showInkjetGroup(bool show)
{
    // Read before showing, so the sheet is set only when the group changes from hidden to shown.
    const bool wasHidden = ui->inkjetGroupBox->isHidden();
    showAll({ui->inkjetLabel, ui->inkjetComLabel, ui->inkjetPortComboBox, ui->inkjetTypeLabel,
                ui->inkjetGroupBox},
               show);
    // The pages follow the type whenever the group comes into view.
    if (show && wasHidden)
        ui->inkjetSheet->SetType(settings.InkjetType, session.reverseSide);
}

void AdminDialog::showM600IoRows()
{
    // The Apci rows appear only for direct packing with an M600 ink-jet and an output-and-input
    // relais. The port row also needs entry 1 of the Apci list.
    const bool rows = settings.AppType == static_cast<int>(AppType::DirectPacking)
                      && settings.InkjetType == static_cast<int>(InkjetType::M600)
                      && settings.RelaisType == static_cast<int>(RelaisType::OutputAndInput);
    showAll({ui->apciForM600Label, ui->apciForM600ComboBox}, rows);
    showAll({ui->m600ApciPortLabel, ui->m600ApciPortComboBox},
               rows && ui->apciForM600ComboBox->currentIndex() == 1);
}

void AdminDialog::showCaption(QPushButton* button, bool on)
{
    button->setText(on ? QStringLiteral("Ja") : QStringLiteral("Nein"));
}

// The label printer's port row shows only while the printer is switched on.
void AdminDialog::showZebraPort(bool show)
{
    showAll({ui->etiketComLabel, ui->etiketPortComboBox}, show);
}

void AdminDialog::save()
{
    // A list without a selection gives -1, which the next start reads as missing.
    settings.EtiketPort = ui->etiketPortComboBox->currentIndex();
    settings.InkJetPort = ui->inkjetPortComboBox->currentIndex();
    settings.MS10Port = ui->handScannerPortComboBox->currentIndex();
    settings.ScannerPort = ui->scannerPortComboBox->currentIndex();
    settings.SimaticPort = ui->simaticPortComboBox->currentIndex();
    // An empty field keeps the stored password; a typed one is hashed when it is written.
    if (const QString typed = ui->emergencyPasswordLineEdit->text(); !typed.isEmpty())
        settings.EmergencyPassword = typed.toStdString();
    if (const QString typed = ui->adminPasswordLineEdit->text(); !typed.isEmpty())
        settings.AdminPassword = typed.toStdString();
    // With no entry chosen, as for a mode that is not offered, the stored mode is kept.
    if (const int mode = ui->appTypeComboBox->currentIndex(); mode >= 0)
        settings.AppType = mode;
    if (const int type = ui->inkjetTypeComboBox->currentIndex(); type >= 0)
        settings.InkjetType = type;
    const QComboBox* machines = ui->machineComboBox;
    // The machine is taken only from a usable list with a selection, and AppNr follows the chosen
    // machine number.
    if (machines->isVisibleTo(this) && machines->isEnabled() && machines->currentIndex() >= 0) {
        settings.TessanoID = machines->currentData().toInt();
        settings.AppNr = settings.TessanoID;
    }
    // Keeps the low byte of the port: port 3 gives 3, and the -1 of an empty selection gives 255.
    params.port = static_cast<uint8_t>(settings.InkJetPort & 0xFF);
    settings.SavePath = ui->savePathLineEdit->text().toStdString();
    settings.RelaisType = ui->relaisTypeComboBox->currentIndex();
    if (const int length = ui->barcodeLengthComboBox->currentIndex(); length >= 0)
        settings.BarcodeLength = length;
    settings.UseCheckSum = ui->checkSumOnRadioButton->isChecked() ? 1 : 0;
    settings.UseUNR = ui->unrOnRadioButton->isChecked() ? 1 : 0;
    ui->inkjetSheet->Apply(params, session.useStopJet);
    settings.ZebraDrucker = ui->zebraPushButton->isChecked() ? 1 : 0;
    settings.PalZettelTitel = ui->palZettelLineEdit->text().toStdString();
    settings.Ableger2 = ui->ableger2PushButton->isChecked() ? 1 : 0;
    // Recorded before done, so the result is there when exec returns.
    devicesChanged = saveDevices();
    done(static_cast<int>(AdminResult::Save));
}

bool AdminDialog::saveDevices()
{
    bool changed = false;
    const std::array<const QLineEdit*, 8> serial = {ui->com1LineEdit, ui->com2LineEdit, ui->com3LineEdit,
                                                    ui->com4LineEdit, ui->com5LineEdit, ui->com6LineEdit,
                                                    ui->com7LineEdit, ui->com8LineEdit};
    for (std::size_t i = 0; i < serial.size(); ++i) {
        // Names are trimmed before comparing, so added spaces alone do not count as a change.
        const std::string device = serial[i]->text().trimmed().toStdString();
        // Each value is compared before it overwrites the stored one, so changed turns true when
        // any serial line or component name differs.
        changed |= device != settings.SerialDevices[i];
        settings.SerialDevices[i] = device;
    }
    for (const DeviceChoice& choice : deviceChoices()) {
        const std::string name = ((*ui).*choice.box)->currentText().trimmed().toStdString();
        std::string& stored = settings.Components[choice.key];
        changed |= name != stored;
        stored = name;
    }
    return changed;
}

void AdminDialog::editIpSettings()
{
    // Without the hook, the button has no effect.
    if (!hooks.ipSettings)
        return;
    const IpSettings current{QString::fromStdString(settings.RemoteIP), QString::fromStdString(settings.DefaultDB),
                             QString::fromStdString(settings.BackupDB)};
    // An empty result leaves all three settings as they were.
    if (const std::optional<IpSettings> chosen = hooks.ipSettings(current)) {
        settings.RemoteIP = chosen->remoteIp.toStdString();
        settings.DefaultDB = chosen->defaultDb.toStdString();
        settings.BackupDB = chosen->backupDb.toStdString();
    }
}

void AdminDialog::install(ProductionDialogs& dialogs, QtOperatorUi& operatorUi,
                          std::function<void()> deviceChoicesSaved)
{
    // One Session per install, shared by every opening of the form through the lambda's copy of
    // the pointer.
    auto session = std::make_shared<Session>();
    // Only a pointer to operatorUi is kept, so it must outlive dialogs.adminForm.
    QtOperatorUi* port = &operatorUi;
    dialogs.adminForm = [port, session, saved = std::move(deviceChoicesSaved)](
                            const AdminFormContext& context) -> std::optional<AdminResult> {
        Hooks hooks;
        hooks.sound = [port](int type) { port->sound(type); };
        hooks.ipSettings = [port](const IpSettings& current) { return port->ipSettings(current); };
        AdminDialog dialog(context, *session, std::move(hooks), port->dialogOwner());
        port->watchDialog(dialog);
        // Runs modally; the dialog lives only for this call.
        const int code = dialog.exec();
        if (code == QDialog::Rejected)
            return std::nullopt;
        // deviceChoicesSaved runs only after a save that changed a serial line or a component
        // name.
        if (code == static_cast<int>(AdminResult::Save) && dialog.deviceChoicesChanged() && saved)
            saved();
        return static_cast<AdminResult>(code);
    };
}
