/*
 * Manages the station's database session: connecting under the standard or chosen name, reacting
 * to the component's status, reconnecting on a timer after a lost link, the emergency login, and
 * the IP server window whose choice picks the database. Three flags tie the paths together.
 * reconnecting marks a pending attempt, so the next status is read as its outcome. everConnected
 * separates the first connection from later losses. lostPromptOpen keeps the emergency prompt from
 * opening twice. Each successful connection loads the machine record, sets the connection code and
 * title, and announces the station to the server.
 */
#include "DatabaseConnection.h"
#include "WaitCursor.h"

#include "ArticleLists.h"
#include "CDB_OBJs.h"
#include "CSettings.h"
#include "FixedText.h"
#include "FormModel.h"
#include "FormTimers.h"
#include "FramePort.h"
#include "InkJetParams.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "Latin1.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "PasswordCheck.h"
#include "ProductionState.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "StationTypes.h"
#include "TimerPort.h"

#include <algorithm>
#include <new>

namespace {

// Delay before the M600 initialisation timer fires after a login outcome, when an ink-jet is
// present.
constexpr int kM600InitDelayMs = 4000;

// Selections of WM_SERVER_SELECT.
constexpr int kSelectServerName = 0;
// Values other than these four take the default branch of OnServerSelection.
constexpr int kSelectStandard = 1;
constexpr int kSelectBackup = 2;
constexpr int kSelectEmergency = 3;

} // namespace

DatabaseConnection::DatabaseConnection(const StationServices& services, StationView& v, ArticleLists& lists,
                                       ServerWindowFactory windowFactory)
    : s(services), view(v), articles(lists), createServerWindow(std::move(windowFactory))
{
}

DatabaseConnection::~DatabaseConnection() = default;

void DatabaseConnection::ConnectDatabase()
{
    // Our database component has no login dialog of its own that would pick a database:
    // until the server or the connect dialog names one, the standard database is used.
    if (s.state.dbName.isEmpty()) {
        // Only when no name is set, so a name already chosen in the server window stays.
        s.state.dbName = QString::fromStdString(s.settings.DefaultDB);
        s.components.database.SetDatabaseName(s.state.dbName);
    }
    // The outcome arrives later through OnDatabaseStatus.
    s.components.database.OpenSession(s.state.dbConnectMode);
}

void DatabaseConnection::Logoff()
{
    // Clears the code everywhere it is copied, stops the machine and forgets the supplement info,
    // so the next connection reads the station record again.
    SetConnectionCode(QString());
    s.machine.HaltMachine();
    s.state.supplementInfo = false;
    ConnectDatabase();
}

bool DatabaseConnection::IsConnected() const
{
    return s.components.database.IsConnected();
}

bool DatabaseConnection::MayConfigure() const
{
    return s.components.database.MayConfigure();
}

// ---------------------------------------------------------------------------------------

void DatabaseConnection::OnDatabaseStatus(long status)
{
    // A status while reconnecting is the outcome of OnReconnectTimer's OpenSession. Success runs
    // OnReconnected; anything else arms the timer again. The M600 timer below is not started on
    // this path.
    if (reconnecting) {
        reconnecting = false;
        if (status == 0 && s.components.database.IsConnected())
            OnReconnected();
        else
            StartReconnecting();
        return;
    }
    // A non-zero status with a live session falls through to OnConnected, just like status 0.
    if (status != 0 && !s.components.database.IsConnected()) {
        if (status == IDatabase::StatusLoginCancelled) {
            view.ExitProgram(0);
            return;
        }
        // A refused password starts the login over, so the station never runs without
        // either a database or emergency mode.
        if (!EmergencyLogin())
            ConnectDatabase();
    } else {
        OnConnected();
    }
    if (s.state.inkjetPresent)
        s.timers.start(formtimer::M600Init, kM600InitDelayMs);
}

void DatabaseConnection::OnConnected()
{
    // From now on, a lost link leads to reconnecting instead of the first-connection message.
    everConnected = true;
    s.timers.stop(formtimer::DbReconnect);
    ShowDatabaseLink();
    char code[sizeof(CPrintList::connectionCode)] = {};
    s.components.database.GetConnectionCode(code, sizeof code);
    // Later logins after Logoff open the session in mode 0.
    s.state.dbConnectMode = 0;
    SetConnectionCode(fromFixed(code));
    // A successful connection here ends emergency mode; OnReconnected asks the operator before it
    // gets here.
    s.emergencyMode = false;
    ShowTitle();

    LoadMachineRecord();
    MachineRecord& machine = s.inkJetParams.machine;
    // The station record is read at most once until Logoff clears the flag.
    if (!s.state.supplementInfo)
        s.state.supplementInfo = s.components.database.ReadStationRecord(machine) != 0;
    if (s.state.supplementInfo) {
        view.RefreshControls();
    } else {
        // Without a station record the name falls back to the default, e.g. AppType 1 and machine
        // number 12 give "Halbautomat 12".
        fixedtext::set(machine.name, defaultStationName(s.settings.AppType, machine.machineNumber));
    }
    // Shown again because the machine record or the fallback may have changed the station name.
    ShowTitle();

    // The "Z" button reloads the station's texts, as if the operator had clicked it.
    FormModel& form = s.form;
    // Posted, so the click runs after this handler has finished.
    view.Post([&form] { form.userClick(Control::SupplementButton); });

    ProductionRecord& current = s.state.currentRecord;
    // A job that has a number and a dbState of 0 is read from the database again.
    if (current.jobNumber != 0 && current.dbState == 0)
        s.components.database.ReadJob(current);

    // Runs last, after the name and code are final.
    AnnounceToServer();
}

bool DatabaseConnection::OnConnectionLost()
{
    // In emergency mode a lost link changes nothing, and the caller may go on.
    if (s.emergencyMode)
        return true;
    if (!everConnected) {
        // Still the first connection of the run: its outcome brings the questions.
        view.SetErrMsg(QStringLiteral("Keine Verbindung zur Datenbank!"));
        return false;
    }
    // Armed before the prompt, so attempts go on while the operator answers.
    StartReconnecting();
    // A second failure while the password is asked changes nothing.
    if (lostPromptOpen)
        return false;
    lostPromptOpen = true;
    JournalEvent(lcDb()).warning(QStringLiteral("Verbindung zur Datenbank verloren"));
    view.ShowMessage(QStringLiteral("Keine Verbindung zur Datenbank!"), QStringLiteral("Datenbank"), msgbox::Stop);
    const bool granted = EmergencyLogin();
    lostPromptOpen = false;
    ShowDatabaseLink();
    view.RefreshControls();
    // True when the operator entered emergency mode, so work may go on without the database.
    return granted;
}

void DatabaseConnection::Watch()
{
    // Catches a session that dropped without a status. It only acts after a first connection, and
    // only when no attempt is pending or scheduled.
    if (everConnected && !reconnecting && !s.timers.isActive(formtimer::DbReconnect)
        && !s.components.database.IsConnected())
        StartReconnecting();
}

void DatabaseConnection::StartReconnecting()
{
    ShowDatabaseLink();
    // Never arms a second timer, and never arms one while an attempt is pending.
    if (!reconnecting && !s.timers.isActive(formtimer::DbReconnect))
        s.timers.start(formtimer::DbReconnect, kReconnectMs);
}

void DatabaseConnection::OnReconnectTimer()
{
    // Single shot: StartReconnecting rearms the timer only if this attempt fails.
    s.timers.stop(formtimer::DbReconnect);
    if (s.components.database.IsConnected() || reconnecting)
        return;
    // The outcome arrives as the component's status, without holding the window.
    reconnecting = true;
    if (s.frame)
        s.frame->setLinkText(Link::Database, QStringLiteral("DB: Verbindungsversuch …"), true);
    // A negative return with no session means the attempt was refused at once. The reconnecting
    // check covers a status that arrived during OpenSession and was already handled.
    if (s.components.database.OpenSession(0) < 0 && reconnecting && !s.components.database.IsConnected()) {
        // Refused at once (no status will come).
        reconnecting = false;
        StartReconnecting();
    }
}

void DatabaseConnection::OnReconnected()
{
    JournalEvent(lcDb()).info(QStringLiteral("Datenbank wieder erreichbar"));
    // Emergency mode ends only when the operator says so; the session serves the waiting
    // pallets either way.
    if (s.emergencyMode
        && s.ui.messageBox(QStringLiteral("Die Verbindung zur Datenbank ist wieder hergestellt.\nNotfallmodus beenden?"),
                           QStringLiteral("Datenbank"), msgbox::Question | msgbox::YesNo)
               != msgbox::IdYes) {
        // Declining keeps emergency mode while the session stays open; everConnected keeps later
        // losses on the reconnect path.
        everConnected = true;
        ShowDatabaseLink();
        return;
    }
    // Accepting, or not being in emergency mode at all, runs the full connection setup.
    OnConnected();
    view.RefreshControls();
}

void DatabaseConnection::ShowDatabaseLink()
{
    if (!s.frame)
        return;
    if (s.components.database.IsConnected()) {
        s.frame->setLinkText(Link::Database,
                             s.emergencyMode ? QStringLiteral("DB: verbunden (Notfallmodus)") : QStringLiteral("DB: verbunden"),
                             false);
        return;
    }
    // kReconnectMs / 1000 gives whole seconds, with any remainder dropped.
    s.frame->setLinkText(Link::Database,
                         QStringLiteral("DB: keine Verbindung – neuer Versuch alle %1 s").arg(kReconnectMs / 1000), true);
}

void DatabaseConnection::SetConnectionCode(const QString& code)
{
    // Kept in the state, shown in its field and copied into both stack lists, so all four hold the
    // same code.
    s.state.connectionCode = code;
    s.form.setText(Control::ConnectionCodeField, code);
    toFixed(s.state.stackList1.connectionCode, code);
    toFixed(s.state.stackList2.connectionCode, code);
}

void DatabaseConnection::ShowTitle()
{
    if (s.frame)
        s.frame->setWindowTitle(fromFixed(s.inkJetParams.machine.name) + QStringLiteral(" / ") + s.state.titleText);
}

void DatabaseConnection::AnnounceToServer()
{
    // Nothing is sent unless the window exists and is connected to the server.
    if (!window || !window->isConnectedToServer())
        return;
    window->postLine(ServerLine::StationName, fromFixed(s.inkJetParams.machine.name));
    window->postLine(ServerLine::ConnectionCode, s.state.connectionCode);
    window->postLine(ServerLine::DatabaseName, s.state.dbName);
}

int DatabaseConnection::LoadMachineRecord()
{
    // The wait cursor is held through every early return.
    WaitCursor wait(s.ui);
    std::vector<MachineRecord>& table = s.state.machineTable;
    if (!s.components.database.IsConnected())
        return 0;
    const short count = s.components.database.GetStationCount();
    // A count of zero keeps the previous table; only a negative count clears it.
    if (count <= 0) {
        if (count < 0)
            table.clear();
        return 0;
    }
    table.clear();
    try {
        // A count that cannot be allocated leaves an empty table and result 0.
        table.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        table.clear();
        return 0;
    }
    const short filled = s.components.database.ReadStationTable(table.data(), count);
    if (filled <= 0) {
        table.clear();
        return 0;
    }
    // Entries the component did not fill are zeros and must not match a TessanoID of 0.
    table.resize(static_cast<std::size_t>(std::min(filled, count)));
    const auto match = std::find_if(table.begin(), table.end(), [this](const MachineRecord& m) {
        return m.machineNumber == s.settings.TessanoID;
    });
    if (match != table.end()) {
        s.inkJetParams.machine = *match;
        s.settings.AppNr = match->machineNumber;
    }
    // 1 even when no entry matched TessanoID; the previous machine record and AppNr then stay.
    return 1;
}

// ---------------------------------------------------------------------------------------

bool DatabaseConnection::EmergencyLogin()
{
    // Refused: nothing is loaded, and emergency mode is unchanged.
    if (!PasswordCheck::Run(s.ui, PasswordCheck::EmergencyPrompt(), s.settings.EmergencyPassword))
        return false;
    // Each list shows its own message if its file cannot be opened; the mode is set whatever their
    // counts.
    articles.LoadArticleMaster();
    articles.LoadVariants();
    s.emergencyMode = true;
    JournalEvent(lcDb()).warning(QStringLiteral("Notfallmodus"));
    return true;
}

void DatabaseConnection::OnServerSelection(int selection, const std::optional<QString>& text)
{
    // A window the operator has not toggled visible is hidden once it has made a choice.
    if (window && !s.state.serverWindowShown)
        window->hide();
    switch (selection) {
    case kSelectServerName:
        // Without text, the current name is kept.
        if (text) {
            s.state.dbName = *text;
            s.components.database.SetDatabaseName(s.state.dbName);
        }
        ConnectDatabase();
        return;
    case kSelectStandard:
    case kSelectBackup:
        s.state.dbName = QString::fromStdString(selection == kSelectStandard ? s.settings.DefaultDB
                                                                             : s.settings.BackupDB);
        s.components.database.SetDatabaseName(s.state.dbName);
        ConnectDatabase();
        return;
    case kSelectEmergency:
        // Refused: the operator chooses again in the server window.
        if (!EmergencyLogin())
            OpenServerWindow();
        return;
    // Any other selection reconnects under the current name.
    default:
        s.components.database.SetDatabaseName(s.state.dbName);
        ConnectDatabase();
        return;
    }
}

void DatabaseConnection::OpenServerWindow()
{
    if (!s.settings.UseIPTalk)
        return;
    // The previous window is destroyed first and both flags reset, so the state matches the new
    // window.
    window.reset();
    s.state.serverWindowCreated = false;
    s.state.serverWindowShown = false;
    if (createServerWindow) {
        // The window's choice arrives posted, after the handler that made it.
        window = createServerWindow([this](int selection, const std::optional<QString>& text) {
            // The choice is copied into the posted call.
            view.Post([this, selection, text] { OnServerSelection(selection, text); });
        });
    }
    if (!window) {
        view.ShowMessage(QStringLiteral("Failed to create IP connect window!"), QStringLiteral("Internal error"),
                         msgbox::Stop);
        // Without the server the standard database is connected directly.
        view.PostCommand(CommandId::Connect);
        return;
    }
    s.state.serverWindowCreated = true;
    window->show();
}

void DatabaseConnection::ToggleServerWindow()
{
    if (!window)
        return;
    if (s.state.serverWindowShown) {
        window->hide();
        s.state.serverWindowShown = false;
    } else {
        window->show();
        s.state.serverWindowShown = true;
    }
}

CommandState DatabaseConnection::ServerWindowCommandState() const
{
    CommandState state;
    // Enabled only when IP talk is configured; the check mark follows whether the window is shown.
    state.enabled = s.settings.UseIPTalk != 0;
    state.text = QStringLiteral("IP-Kommunikation");
    state.checkable = true;
    state.checked = s.state.serverWindowShown;
    return state;
}
