/*
 * Connects to every notification signal of a SimaticComponent in the constructor and appends one
 * PlcEvent per emission to events, in emission order; protocol error texts go to errors, and each
 * link state change adds its number to states and its text to stateTexts. NewJob has two handlers:
 * the first pushes a job event with zero quarter hour and time code, and the second, connected
 * last, asks the component through ReadJobCode and writes the answer into that event. The
 * connections capture this without a context object, so the recorder must stay alive for as long
 * as the component can emit.
 */
#pragma once
// Writes down every notification of a PLC link as a PlcEvent, in the order raised, and
// every protocol error and link state.
#include "PlcEvent.h"
#include "SimaticComponent.h"

#include <QStringList>

#include <vector>

class PlcEventRecorder {
public:
    explicit PlcEventRecorder(SimaticComponent& plc)
    {
        using N = SimaticNotification;
        // Casts a notification enumerator to the integer code PlcEvent stores, so recorded events
        // compare equal to events that tests build with the same cast.
        const auto code = [](N n) { return static_cast<int>(n); };
        // Quarter hour and time code start at zero here; the second NewJob handler at the end
        // fills them in, which relies on Qt calling the handlers of one signal in the order they
        // were connected.
        QObject::connect(&plc, &SimaticComponent::NewJob, [this](int32_t job) { events.push_back(PlcEvent::newJob(job, 0, 0)); });
        QObject::connect(&plc, &SimaticComponent::PackagesDone, [this, code](int16_t qh, int32_t tc, int16_t count) {
            events.push_back(PlcEvent::timed(code(N::PackagesDone), qh, tc, count));
        });
        QObject::connect(&plc, &SimaticComponent::MarkData, [this, code](int16_t qh, int32_t tc) {
            events.push_back(PlcEvent::timed(code(N::MarkData), qh, tc));
        });
        // The 16-bit pallet counts and the 32-bit stack counts both go through counted(), keeping
        // only the code and the number.
        QObject::connect(&plc, &SimaticComponent::PalletFull1, [this, code](int16_t n) { events.push_back(PlcEvent::counted(code(N::PalletFull1), n)); });
        QObject::connect(&plc, &SimaticComponent::PalletFull2, [this, code](int16_t n) { events.push_back(PlcEvent::counted(code(N::PalletFull2), n)); });
        QObject::connect(&plc, &SimaticComponent::StackCount1, [this, code](int32_t n) { events.push_back(PlcEvent::counted(code(N::StackCount1), n)); });
        QObject::connect(&plc, &SimaticComponent::StackCount2, [this, code](int32_t n) { events.push_back(PlcEvent::counted(code(N::StackCount2), n)); });
        // Notifications without arguments become plain events that hold only their code.
        QObject::connect(&plc, &SimaticComponent::PackageMarked, [this, code] { events.push_back(PlcEvent::plain(code(N::PackageMarked))); });
        QObject::connect(&plc, &SimaticComponent::PalletChange, [this, code] { events.push_back(PlcEvent::plain(code(N::PalletChange))); });
        QObject::connect(&plc, &SimaticComponent::BatchNumber, [this](const QString& b) { events.push_back(PlcEvent::batchNumber(b)); });
        QObject::connect(&plc, &SimaticComponent::TakePendingJob, [this, code] { events.push_back(PlcEvent::plain(code(N::TakePendingJob))); });
        QObject::connect(&plc, &SimaticComponent::ApplyBatch, [this, code] { events.push_back(PlcEvent::plain(code(N::ApplyBatch))); });
        QObject::connect(&plc, &SimaticComponent::ProtocolError, [this](const QString& text) { errors << text; });
        // states and stateTexts always grow together, so entry i of one belongs to entry i of the
        // other.
        QObject::connect(&plc, &SimaticComponent::LinkStateChanged, [this](int state, const QString& text) {
            states.push_back(state);
            stateTexts << text;
        });
        // A job announcement is recorded with what ReadJobCode answers inside its handler.
        QObject::connect(&plc, &SimaticComponent::NewJob, [this, &plc](int32_t) {
            // ReadJobCode's return value is ignored; whatever it leaves in qh and tc is stored,
            // zero if it leaves them untouched.
            int16_t qh = 0;
            int32_t tc = 0;
            plc.ReadJobCode(qh, tc);
            // events.back() is the job event the first NewJob handler has just pushed; this step
            // depends on that handler having run first.
            events.back().quarterHour = qh;
            events.back().timeCode = tc;
        });
    }

    // The recorded events as short texts, for readable failures.
    static QStringList texts(const std::vector<PlcEvent>& list)
    {
        // Gives one describe() line per event in list order; an empty list gives an empty
        // QStringList.
        QStringList out;
        for (const PlcEvent& e : list)
            out << e.describe();
        return out;
    }

    // Every recorded notification except errors and link states, oldest first.
    std::vector<PlcEvent> events;
    QStringList errors;
    std::vector<int> states;
    QStringList stateTexts;
};
