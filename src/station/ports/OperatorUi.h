#pragma once
// Every modal exchange with the operator. The application implements it with Qt dialogs;
// tests use a scripted fake. The core never opens a window itself.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CSettings;
class StoredPassword;
struct BarcodeFields;
struct InkJetParams;
struct MachineRecord;

namespace msgbox {
// Icon part of a message-box type (also the sound played).
inline constexpr int Stop = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
// Button part, OR-ed into the type.
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int IconMask = 0xF0;
inline constexpr int ButtonMask = 0x0F;
// Answers.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace msgbox

// The calls of the pop-up library.
enum class PopUpCall {
    StartPopUp,   // caption and text: a non-modal notice
    StopPopUp,    // closes it; harmless when none is shown
    StartMsgWnd,  // caption and text: the message window
    StopMsgWnd,
};

// Hand entry "Barcode eingeben": the dialog opens its own hand scanner on this port
// (0: none) and accepts only texts of 16 or 18 characters.
struct HandEntryRequest {
    int handScannerPort = 0;
};

// "Batchnummern einlesen" for one package; the answer is the typed 10-character batch.
struct BatchRequest {
    int jobNumber = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    int quarterHour = 0;
};

// "Mengenangabe ändern".
struct QuantityRequest {
    QString codeText;
    int packageCount = 0;
};

// "Liste der zu druckenden Chargen": the done entries of one stack list.
struct CorrectionRow {
    int entryIndex = 0;  // index in the list's entries
    QString codeText;
    int packageCount = 0;
};
struct CorrectionRequest {
    int stackIndex = 0;  // caption "Liste der Chargen für Ablage%d" with stackIndex + 1
    QString articleText;
    QString articleNumber;
    std::vector<CorrectionRow> rows;
    // Right click on row `row`: "Mengenangabe ändern". The new count is already written
    // into the stack list; nullopt when the count stays.
    std::function<std::optional<int>(int row)> changeQuantity;
};

// "Verbinde mit Server" result codes.
enum class ConnectChoice {
    Retry = 2,       // "Wiederholen" and Escape
    Emergency = 3,   // "Notfallmodus"
    Standard = 41,   // OK with "Standard"
    Backup = 42,     // OK with "Backup"
};

// "Administratormaske": edits the settings in memory; how it ended.
enum class AdminResult {
    Save = 1,                  // "&Speichern" (settings already copied from the controls)
    LabelSettings = 1124,      // M600 page buttons: the form re-opens after the operation
    InitSettings = 1125,
    InterfaceSettings = 1126,
    InitInkjet = 1127,
};
struct AdminFormContext {
    CSettings* settings = nullptr;
    InkJetParams* inkJetParams = nullptr;
    const std::vector<MachineRecord>* machineTable = nullptr;  // null or empty: not loaded
    // The "Simatic" button: the PLC application mode (1 for bulk packing, else 0).
    std::function<void(int mode)> sendPlcMode;
};

// "Einstellungen für IP Kommunikation".
struct IpSettings {
    QString remoteIp;
    QString defaultDb;
    QString backupDb;
};

class OperatorUi {
public:
    virtual ~OperatorUi() = default;

    // Modal message box; type = icon (msgbox::Stop ...) + buttons. Returns msgbox::Id*.
    // An empty caption means the program's default caption.
    virtual int messageBox(const QString& text, const QString& caption, int type) = 0;
    // A box that does not block: returns at once, production goes on while it is open.
    virtual void modelessMessage(const QString& text, const QString& caption, int type) = 0;
    // The pop-up library; caption and text only for the Start calls.
    virtual void popUp(PopUpCall call, const QString& caption = {}, const QString& text = {}) = 0;
    // The system sound of a message type (msgbox::Stop ...; 0 the plain beep).
    virtual void sound(int type) = 0;
    // Wait cursor on/off around long steps.
    virtual void waitCursor(bool on) = 0;

    // "Administratorkennung" with the caller's text: masked entry, OK compares with
    // `expected`; a wrong entry plays the error sound and the prompt stays (no limit).
    // Returns true when granted, false on "Ab&brechen" or close. The core never calls it
    // for an empty password.
    virtual bool passwordPrompt(const QString& prompt, const StoredPassword& expected) = 0;

    // The dialogs of the production steps. nullopt: cancelled.
    virtual std::optional<QString> handEntry(const HandEntryRequest& request) = 0;
    virtual std::optional<QString> batchDialog(const BatchRequest& request) = 0;
    virtual std::optional<int> quantityDialog(const QuantityRequest& request) = 0;
    // OK: the rows with their (possibly corrected) counts.
    virtual std::optional<std::vector<CorrectionRow>> correctionList(const CorrectionRequest& request) = 0;
    // nullopt: closed without a choice (treated as "Wiederholen").
    virtual std::optional<ConnectChoice> connectDialog() = 0;
    // nullopt: "Ab&brechen".
    virtual std::optional<AdminResult> adminForm(const AdminFormContext& context) = 0;
    // nullopt: "Cancel".
    virtual std::optional<IpSettings> ipSettings(const IpSettings& current) = 0;
};
