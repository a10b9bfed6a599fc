#pragma once
// The M600 inkjet on the main form: its initialisation and the wait for its end, its
// progress, states and messages in the status panes, the print delay list kept in step with
// the printer, the inkjet type commands and the M600 commands of the menu.
#include "Commands.h"

#include <QString>

#include <cstdint>
#include <functional>

enum class AdminResult;
class PrintDelayList;
class StationView;
struct StationServices;

class M600Control {
public:
    // The status panes the printer writes into.
    static constexpr int kStatePane = 2;
    static constexpr int kMessagePane = 3;
    // Progress codes of the initialisation.
    static constexpr int32_t kWaiting = 100;
    static constexpr int32_t kDone = 101;
    static constexpr int32_t kFailed = 102;
    static constexpr int32_t kPortError = -4;
    // Message code the printer sends when it does not answer.
    static constexpr int32_t kNoAnswer = 18;
    // The first fields of the inkjet status block of the production state.
    static constexpr std::size_t kStateField = 0;
    static constexpr std::size_t kErrorField = 1;

    M600Control(const StationServices& services, StationView& view, PrintDelayList& delays);

    // -1 when the M600's port did not open, otherwise 0.
    int InitInkjet();

    // Notifications 2 to 6 of the M600.
    void OnInitProgress(int32_t code);
    void OnStatusChanged(int16_t printerState);
    void OnPrinterState(int16_t printerState);
    void OnPrinterError(int32_t code);
    void OnDelayChanged(int32_t delay);
    // WM_INKJET_READY: the next transfer goes out unconditionally and old messages are
    // cleared.
    void OnInkjetReady();

    // Shows a delay in the list (error 1 when the list has no entry for it).
    void SelectDelay(int delay);

    // "&M600" and "&Linx 6000" of "InkJet &Typ".
    void ChooseM600();
    void ChooseLinx();
    CommandState M600CommandState() const;
    CommandState LinxCommandState() const;

    // "InkJet-Meldungen &Rücksetzen".
    void ResetMessages();
    // "Druck simulieren": the I/O board's trigger output.
    void SimulatePrint();
    CommandState SimulatePrintCommandState() const;
    // Ctrl+F11.
    void ServiceFunction();
    CommandState ServiceCommandState() const;

    // The administrator form closed with one of the M600 page's codes (1124 to 1127).
    void RunAdminCode(AdminResult code);
    // The administrator form was saved; previousInkjetType is the type before it opened.
    void AfterAdminSave(int previousInkjetType);

    int waitCount() const { return m600WaitCount; }

private:
    bool IsM600() const;
    void ShowInPane(int pane, const QString& text, int32_t code);
    void ShowM600Control(bool show);

    const StationServices& s;
    StationView& view;
    PrintDelayList& delays;
    // Progress reports 100 since the last completed initialisation.
    int m600WaitCount = 0;
};
