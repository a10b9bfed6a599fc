// "&Konfiguration" after the password: the administrator form in its loop, the M600 page's
// codes, saving and cancelling, and the form's "Simatic" button.
#include "StationFixture.h"

#include "SimM600.h"
#include "SimSimatic.h"

namespace {

using Kind = ScriptedOperatorUi::Kind;

class AdminLoopTest : public StationTest {
protected:
    AdminLoopTest()
    {
        settings.InkjetType = 2;
        params.port = 1;
        emergencyMode = true;  // the command is offered without asking the database
        adjustContext = [this](StationContext& ctx) { ctx.saveAllSettings = [this] { ++allSaves; }; };
    }

    void startStation()
    {
        start();
        processPosted();
        mark = m600().log().texts().size();
    }

    // Opens the configuration with the right password; the form ends with `results` in turn.
    void configure(std::initializer_list<std::optional<AdminResult>> results)
    {
        ui.answerPassword({QStringLiteral("Schaltmeister")});
        for (const std::optional<AdminResult>& result : results)
            ui.answerAdmin(result);
        view->ExecuteCommand(CommandId::Configuration);
        processPosted();
    }

    std::vector<Kind> askedKinds() const
    {
        std::vector<Kind> kinds;
        for (const auto& q : ui.asked)
            kinds.push_back(q.kind);
        return kinds;
    }

    SimM600& m600() { return *simOf<SimM600>(components().m600); }
    QStringList m600Calls() { return m600().log().texts().mid(mark); }

    qsizetype mark = 0;
    int allSaves = 0;
};

} // namespace

TEST_F(AdminLoopTest, M600PageCodesRunTheirOperationAndTheFormOpensAgain)
{
    startStation();
    configure({AdminResult::LabelSettings, AdminResult::InitSettings, AdminResult::InterfaceSettings,
               AdminResult::InitInkjet, std::nullopt});

    EXPECT_EQ(askedKinds(), (std::vector<Kind>{Kind::Password, Kind::Admin, Kind::Admin, Kind::Admin, Kind::Admin,
                                               Kind::Admin}));
    EXPECT_EQ(m600Calls(), strs({"LabelSettings(0)", "InitSettings(0)", "InterfaceSettings(0)",
                                 "SetPiecesPerPackage(0)", "OpenInkjet(0, )"}));
    EXPECT_EQ(allSaves, 0);
}

TEST_F(AdminLoopTest, SaveWritesTheSettingsAndTheMainFormCatchesUp)
{
    settings.InkjetType = 1;
    params.PrintDelay = 300;
    startStation();
    // The type chosen in a first pass, before an M600 page button: it still counts as changed
    // when the form is saved in the second pass.
    int opened = 0;
    ui.onAdmin = [&](const AdminFormContext& context) {
        if (++opened == 1) {
            context.settings->InkjetType = 2;
            context.settings->AppType = 3;
        } else {
            context.inkJetParams->PrintDelay = 174;
        }
    };
    configure({AdminResult::LabelSettings, AdminResult::Save});

    EXPECT_EQ(allSaves, 1);
    EXPECT_TRUE(control(Control::M600Control).visible);
    EXPECT_EQ(m600Calls(), strs({"LabelSettings(0)", "SetPiecesPerPackage(0)", "OpenInkjet(0, )",
                                 "SetPrintDelay(150)"}));
    EXPECT_EQ(params.PrintDelay, 150);
    // Bulk packing shows no misread counter.
    EXPECT_FALSE(control(Control::MisreadGroup).visible);
    EXPECT_TRUE(control(Control::BulkPackingLabel).visible);
}

TEST_F(AdminLoopTest, CancelSavesNothingAndKeepsWhatWasAppliedAtOnce)
{
    startStation();
    ui.onAdmin = [](const AdminFormContext& context) { context.settings->AppType = 1; };
    configure({std::nullopt});

    EXPECT_EQ(allSaves, 0);
    EXPECT_EQ(settings.AppType, 1);
    EXPECT_TRUE(m600Calls().isEmpty());
}

TEST_F(AdminLoopTest, FormWorksOnTheStationsRecordsAndItsSimaticButtonSetsThePlcMode)
{
    startStation();
    ui.onAdmin = [this](const AdminFormContext& context) {
        EXPECT_EQ(context.settings, &settings);
        EXPECT_EQ(context.inkJetParams, &params);
        EXPECT_EQ(context.machineTable, &view->state().machineTable);
        ASSERT_TRUE(context.sendPlcMode);
        context.sendPlcMode(1);
    };
    configure({std::nullopt});
    EXPECT_EQ(simOf<SimSimatic>(components().plc)->log().count(QStringLiteral("SetApplicationMode")), 1);
    EXPECT_TRUE(simOf<SimSimatic>(components().plc)->log().texts().contains(QStringLiteral("SetApplicationMode(1)")));
}

