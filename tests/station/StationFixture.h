#pragma once
// A station with simulated components, scripted operator, recording frame and fake timers.
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "CTessanoView.h"
#include "ClockPort.h"
#include "FakeServerWindow.h"
#include "FakeTimerPort.h"
#include "FormModel.h"
#include "IDatabase.h"
#include "InkJetParams.h"
#include "LinxMessages.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "RecordingFramePort.h"
#include "ScriptedOperatorUi.h"
#include "StationComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class FixedClock final : public ClockPort {
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2024, 3, 5), QTime(14, 3, 9)};
};

class MockDatabase : public IDatabase {
public:
    MOCK_METHOD(void, SetStatusHandler, (StatusFn fn), (override));
    MOCK_METHOD(void, SetDatabaseName, (const QString& name), (override));
    MOCK_METHOD(long, OpenSession, (long mode), (override));
    MOCK_METHOD(bool, IsConnected, (), (override));
    MOCK_METHOD(bool, GetConnectionCode, (char* buf, std::size_t bufSize), (override));
    MOCK_METHOD(bool, MayConfigure, (), (override));
    MOCK_METHOD(long, ReadStationRecord, (MachineRecord & record), (override));
    MOCK_METHOD(bool, ReloadStationTexts, (MachineRecord & record), (override));
    MOCK_METHOD(short, GetStationCount, (), (override));
    MOCK_METHOD(short, ReadStationTable, (MachineRecord * entries, short count), (override));
    MOCK_METHOD(short, ReadJob, (ProductionRecord & record), (override));
    MOCK_METHOD(short, FindJob, (ProductionRecord & record), (override));
    MOCK_METHOD(long, FillArticle, (ProductionRecord & record), (override));
    MOCK_METHOD(short, ReadBatch, (BarcodeFields & fields), (override));
    MOCK_METHOD(short, CreateBatch, (BarcodeFields & fields), (override));
    MOCK_METHOD(short, StorePrintList, (CPrintList & list), (override));
    MOCK_METHOD(QString, AboutText, (), (const, override));
    MOCK_METHOD(QString, LastError, (), (const, override));
};

// The simulated implementation behind a proxy, for inspecting its call log.
template <class Sim, class Proxy>
Sim* simOf(Proxy& proxy)
{
    return qobject_cast<Sim*>(proxy.component());
}

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

inline QStringList strs(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

inline void processPosted()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class StationTest : public ::testing::Test {
protected:
    StationTest()
    {
        settings.SavePath = dir.filePath(QStringLiteral("Tessano.tsn")).toStdString();
        settings.ScannerPort = 1;
        // A station with an inkjet reads its Linx texts at start; with the file there it
        // asks nothing.
        LinxMessages::WriteDefaultFile(LinxMessages::filePathIn(dir.path()));
    }

    // The database the view binds; null leaves the component unbound.
    ::testing::NiceMock<MockDatabase>* database = nullptr;

    void useDatabase()
    {
        auto owned = std::make_unique<::testing::NiceMock<MockDatabase>>();
        database = owned.get();
        pendingDatabase = std::move(owned);
    }

    CTessanoView& create(bool withFrame = true)
    {
        StationContext ctx{settings, params, emergencyMode, form, ui, withFrame ? &frame : nullptr,
                           timers, clock, doc, {}, {}, {}, {}, {}};
        ctx.configDir = dir.path();
        // A database that never answers unless the test brings its own: an unbound one fails
        // at once and asks for the emergency password in every test.
        if (!pendingDatabase)
            useDatabase();
        ctx.createDatabase = [this]() -> std::unique_ptr<IDatabase> { return std::move(pendingDatabase); };
        ctx.saveSettings = [this] { settingsSaves++; };
        ctx.createServerWindow = [this](ServerSelectFn onSelect) -> std::unique_ptr<ServerWindow> {
            return std::make_unique<FakeServerWindow>(serverWindow, std::move(onSelect));
        };
        if (adjustContext)
            adjustContext(ctx);
        view = std::make_unique<CTessanoView>(ctx);
        return *view;
    }

    CTessanoView& start(bool withFrame = true)
    {
        create(withFrame);
        view->OnInitialUpdate();
        return *view;
    }

    const ControlState& control(Control c) const { return form.state(c); }
    StationComponents& components() { return view->components(); }

    QTemporaryDir dir;
    CSettings settings;
    InkJetParams params;
    bool emergencyMode = false;
    FormModel form;
    ScriptedOperatorUi ui;
    RecordingFramePort frame;
    FakeTimerPort timers;
    FixedClock clock;
    CTessanoDoc doc;
    int settingsSaves = 0;
    std::unique_ptr<IDatabase> pendingDatabase;
    // Last changes to the context before the view is made (exit port, folders, windows).
    std::function<void(StationContext&)> adjustContext;
    // The IP server window the view creates when the station uses the server.
    FakeServerWindow::Record serverWindow;
    std::unique_ptr<CTessanoView> view;
};
