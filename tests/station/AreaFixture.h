#pragma once
// One area of the station alone: the shared parts a station hands its areas (the services),
// built from plain members a test can set, and a view that records what the area asked of
// the controller around it.
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ClockPort.h"
#include "FakeTimerPort.h"
#include "FormModel.h"
#include "FormPresenter.h"
#include "InkJetParams.h"
#include "MachineControl.h"
#include "OperatorUi.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "RecordingFramePort.h"
#include "ScriptedOperatorUi.h"
#include "StateFiles.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"

#include <QStringList>

#include <functional>
#include <vector>

class RecordingStationView final : public StationView {
public:
    int ShowMessage(const QString& text, const QString& caption, int, bool) override
    {
        messages << text;
        captions << caption;
        return answer;
    }
    void SetErrMsg(const QString& text) override { status << text; }
    void ReportError(long code, int) override { errors.push_back(code); }
    void SendCommand(CommandId id) override { sent.push_back(id); }
    void PostCommand(CommandId id) override { posted.push_back(id); }
    void Post(std::function<void()> call) override { calls.push_back(std::move(call)); }
    void RefreshControls() override { ++refreshes; }
    void SendToInkjet(bool force) override { inkjetSends.push_back(force); }
    void InitInkjet() override { ++inkjetInits; }
    void PackageDone(int sequenceNo) override { packagesDone.push_back(sequenceNo); }
    void PalletPrinted() override { ++palletChanges; }
    bool ConnectionLost() override
    {
        ++lostConnections;
        return goOnWithoutDatabase;
    }
    void ExitProgram(int code) override { exits.push_back(code); }

    int answer = msgbox::IdOk;  // what every message box answers
    QStringList messages;
    QStringList captions;
    QStringList status;
    std::vector<long> errors;
    std::vector<CommandId> sent;
    std::vector<CommandId> posted;
    std::vector<std::function<void()>> calls;
    std::vector<bool> inkjetSends;
    int refreshes = 0;
    int inkjetInits = 0;
    std::vector<int> packagesDone;
    int palletChanges = 0;
    int lostConnections = 0;
    bool goOnWithoutDatabase = false;  // what ConnectionLost answers
    std::vector<int> exits;
};

class FixedAreaClock final : public ClockPort {
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2024, 3, 5), QTime(14, 3, 9)};
};

// The parts behind StationServices; a test sets the members it needs before it builds the
// area it tests.
struct AreaParts {
    explicit AreaParts(int maxErrors = 3) : state(maxErrors) {}

    CSettings settings;
    InkJetParams params;
    bool emergencyMode = false;
    ProductionState state;
    FormModel form;
    ScriptedOperatorUi ui;
    RecordingFramePort frame;
    FakeTimerPort timers;
    FixedAreaClock clock;
    CTessanoDoc doc;
    StateFiles files{state, settings, doc, clock};
    StationComponents components;
    MachineControl machine{settings, components.relais, components.ioBoard};
    FormPresenter presenter{state, settings, params, form, components, clock};
    QueueModel queue;
    RecordingStationView view;

    StationServices services(PrintPort* printPort = nullptr)
    {
        return StationServices{state, settings, params,     emergencyMode, form,  ui,        &frame, timers,
                               clock, files,    components, machine,       presenter, queue, printPort, {}, {}};
    }
};
