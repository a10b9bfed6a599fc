#pragma once
// What the areas of the station ask of the controller around them: its reporting helpers,
// commands sent or posted to it, calls after the current handler, the refresh of the
// controls, and the transfer to the inkjet. CTessanoView implements it once; tests may
// implement it with a recording fake.
#include "Commands.h"

#include <QString>

#include <functional>

class StationView {
public:
    // ReportError's type for the station's own coded errors.
    static constexpr int kStationError = 1;

    virtual ~StationView() = default;

    // A timed pop-up in PLC mode (or when forced), a modal box otherwise; the box's answer,
    // msgbox::IdOk for a pop-up.
    virtual int ShowMessage(const QString& text, const QString& caption, int type, bool forcePopUp = false) = 0;
    // The status line.
    virtual void SetErrMsg(const QString& text) = 0;
    // A coded error for the error module.
    virtual void ReportError(long code, int type = kStationError) = 0;
    // A command run now (a sent message) or after the current handler (a posted one).
    virtual void SendCommand(CommandId id) = 0;
    virtual void PostCommand(CommandId id) = 0;
    // Runs `call` after the current handler, like a posted window message.
    virtual void Post(std::function<void()> call) = 0;
    virtual void RefreshControls() = 0;
    // jobRecord to the inkjet; force: even when the data did not change.
    virtual void SendToInkjet(bool force) = 0;
    // The inkjet's initialisation.
    virtual void InitInkjet() = 0;
    // This package has been marked (its label is printed): OnPackageDone for it alone, and
    // nothing when it is no longer open on the intake list.
    virtual void PackageDone(int sequenceNo) = 0;
    // A pallet ticket has been printed for real: the pallet ends (the pallet change without
    // question on a scanner-fed station).
    virtual void PalletPrinted() = 0;
    // A database operation found the connection gone: the operator is told and may go on
    // in emergency mode. True when the station may go on without the database.
    virtual bool ConnectionLost() = 0;
    // Ends the program with this exit code.
    virtual void ExitProgram(int code) = 0;
};
