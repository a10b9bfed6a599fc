// Binding the components named in the settings: built-ins, plugins and failures.
#include "CAPCI1500.h"
#include "CIPTalk.h"
#include "CM600.h"
#include "CRelais.h"
#include "CScanners.h"
#include "CSimaticW.h"
#include "CZebra105.h"
#include "ComponentRegistry.h"
#include "FakeTimerPort.h"
#include "ModbusApci.h"
#include "ModbusRelais.h"
#include "ModbusSimatic.h"
#include "SerialScanner.h"
#include "SimApci.h"
#include "SimIPTalk.h"
#include "SimM600.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"
#include "SimZebra.h"
#include "TcpIPTalk.h"
#include "ZplLabelPrinter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a registry from the given implementation choice per component key. Its context has fake
// timers, a serial mapping from port n to /dev/ttyS(n-1), so port 1 is /dev/ttyS0, and Modbus
// addresses for the PLC and the I/O board that differ only in unit, 7 and 9. Every report text the
// registry emits is collected in reports.
class Registry : public ::testing::Test {
protected:
    ComponentRegistry make(QMap<QString, QString> choices, QString pluginDir = QStringLiteral(TESSANO_TEST_PLUGIN_DIR))
    {
        DeviceContext context;
        context.timers = &timers;
        context.serialDevice = [](int port) { return QStringLiteral("/dev/ttyS%1").arg(port - 1); };
        context.modbus.plc = {QStringLiteral("127.0.0.1"), 1, 7};  // nothing listens there
        context.modbus.io = {QStringLiteral("127.0.0.1"), 1, 9};
        return ComponentRegistry(std::move(choices), std::move(pluginDir), context,
                                 [this](const QString& text) { reports << text; });
    }

    FakeTimerPort timers;
    QStringList reports;
};

TEST_F(Registry, PicksTheBuiltInImplementationTheSettingsName)
{
    // The M600 name has spaces around it and still selects the simulation; Simatic and Zebra are
    // not named and get simulations too.
    ComponentRegistry registry = make({{QStringLiteral("Scanner"), QStringLiteral("serial")},
                                       {QStringLiteral("IPTalk"), QStringLiteral("tcp")},
                                       {QStringLiteral("M600"), QStringLiteral(" sim ")}});
    CScanners scanner;
    CIPTalk ip;
    CM600 m600;
    CSimaticW plc;  // not named: simulated
    CZebra105 zebra;
    EXPECT_TRUE(registry.bindScanner(scanner));
    EXPECT_TRUE(registry.bindIPTalk(ip));
    EXPECT_TRUE(registry.bindM600(m600));
    EXPECT_TRUE(registry.bindSimatic(plc));
    EXPECT_TRUE(registry.bindZebra(zebra));
    EXPECT_NE(qobject_cast<SerialScanner*>(scanner.component()), nullptr);
    EXPECT_NE(qobject_cast<TcpIPTalk*>(ip.component()), nullptr);
    EXPECT_NE(qobject_cast<SimM600*>(m600.component()), nullptr);
    EXPECT_NE(qobject_cast<SimSimatic*>(plc.component()), nullptr);
    EXPECT_NE(qobject_cast<SimZebra*>(zebra.component()), nullptr);
    EXPECT_TRUE(reports.isEmpty());

    // Binding the same proxies through a second registry replaces the components bound before.
    ComponentRegistry sims = make({{QStringLiteral("Scanner"), QStringLiteral("sim")},
                                   {QStringLiteral("IPTalk"), QStringLiteral("sim")}});
    EXPECT_TRUE(sims.bindScanner(scanner));
    EXPECT_TRUE(sims.bindIPTalk(ip));
    EXPECT_NE(qobject_cast<SimScanner*>(scanner.component()), nullptr);
    EXPECT_NE(qobject_cast<SimIPTalk*>(ip.component()), nullptr);
}

TEST_F(Registry, ModbusBindsThePlcLinkAndTheIoRolesToTheirAddresses)
{
    // The relay and the I/O board take their relais type, 1 and 2, as the second argument; with
    // another type they are left out, as a later test shows.
    ComponentRegistry registry = make({{QStringLiteral("Simatic"), QStringLiteral("modbus")},
                                       {QStringLiteral("Relais"), QStringLiteral("modbus")},
                                       {QStringLiteral("Apci"), QStringLiteral("modbus")}});
    CSimaticW plc;
    CRelais relais;
    CAPCI1500 apci;
    EXPECT_TRUE(registry.bindSimatic(plc));
    EXPECT_TRUE(registry.bindRelais(relais, 1));
    EXPECT_TRUE(registry.bindApci(apci, 2));
    EXPECT_NE(qobject_cast<ModbusSimatic*>(plc.component()), nullptr);
    EXPECT_NE(qobject_cast<ModbusRelais*>(relais.component()), nullptr);
    EXPECT_NE(qobject_cast<ModbusApci*>(apci.component()), nullptr);
    // The about text ends with the address and unit used, so unit 7 marks the PLC link and unit 9
    // the I/O board.
    EXPECT_TRUE(plc.AboutBox().endsWith(QStringLiteral("127.0.0.1:1, Einheit 7"))) << plc.AboutBox().toStdString();
    EXPECT_TRUE(apci.AboutBox().endsWith(QStringLiteral("127.0.0.1:1, Einheit 9"))) << apci.AboutBox().toStdString();
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Registry, NoneLeavesTheComponentOutWithoutMessage)
{
    // none removes a component already bound and is not reported.
    ComponentRegistry registry = make({{QStringLiteral("Zebra"), QStringLiteral("none")}});
    CZebra105 zebra;
    zebra.bind(std::make_unique<SimZebra>());
    EXPECT_FALSE(registry.bindZebra(zebra));
    EXPECT_FALSE(zebra.isPresent());
    EXPECT_TRUE(reports.isEmpty());
}

// A component key, the call that binds that component, and the single report its failure must
// produce.
struct FailureCase {
    const char* key;
    std::function<bool(ComponentRegistry&)> bind;
    const char* text;
};

TEST_F(Registry, FailedBindingReportsTheComponentsTextAndLeavesTheProxyEmpty)
{
    CScanners scanner;
    CSimaticW plc;
    CM600 m600;
    CZebra105 zebra;
    CRelais relais;
    CAPCI1500 apci;
    CIPTalk ip;
    const FailureCase cases[] = {
        {"Apci", [&](ComponentRegistry& r) { return r.bindApci(apci, 2); }, "Konnte Apci.ocx nicht einbinden!"},
        {"Relais", [&](ComponentRegistry& r) { return r.bindRelais(relais, 1); }, "Konnte Relais.ocx nicht einbinden!"},
        {"Scanner", [&](ComponentRegistry& r) { return r.bindScanner(scanner); }, "Konnte Scanner.ocx nicht einbinden!"},
        {"Zebra", [&](ComponentRegistry& r) { return r.bindZebra(zebra); }, "Konnte Zebra105.ocx nicht einbinden!"},
        {"Simatic", [&](ComponentRegistry& r) { return r.bindSimatic(plc); }, "Konnte SimaticW.ocx nicht einbinden!"},
        {"M600", [&](ComponentRegistry& r) { return r.bindM600(m600); }, "Konnte m600.ocx nicht einbinden!"},
        {"IPTalk", [&](ComponentRegistry& r) { return r.bindIPTalk(ip); }, "Konnte IPTalk.ocx nicht einbinden!"},
    };
    // A missing plugin, a built-in name of another component, and a path in place of a name, both
    // relative and absolute.
    const char* badNames[] = {
        "missing_plugin",  // no such file
        "serial",          // built in for the scanner only
        "../" TESSANO_TEST_PLUGIN_NAME,  // a path, not a name
        TESSANO_TEST_PLUGIN_DIR "/lib" TESSANO_TEST_PLUGIN_NAME ".so",
    };
    for (const FailureCase& c : cases) {
        for (const char* name : badNames) {
            // serial is a valid built-in for the scanner, so that pair is skipped: 7 keys by 4
            // names, less one, gives 27 failing bindings.
            if (QLatin1String(c.key) == QLatin1String("Scanner") && QLatin1String(name) == QLatin1String("serial"))
                continue;
            // A fresh registry for each pair, with reports cleared, so each failure must yield
            // exactly one report naming that component.
            ComponentRegistry registry = make({{QString::fromLatin1(c.key), QString::fromLatin1(name)}});
            reports.clear();
            EXPECT_FALSE(c.bind(registry)) << c.key << " " << name;
            EXPECT_EQ(reports, QStringList{QString::fromUtf8(c.text)}) << c.key << " " << name;
        }
    }
    // No failed binding leaves a component in its proxy.
    EXPECT_FALSE(scanner.isPresent() || plc.isPresent() || m600.isPresent() || zebra.isPresent()
                 || relais.isPresent() || apci.isPresent() || ip.isPresent());
}

TEST_F(Registry, RelayAndIoBoardAreBoundOnlyForTheirRelaisType)
{
    // With no choices, the relais type alone decides: type 1 binds the relay, type 2 the I/O
    // board, 0 and 3 neither, and leaving one out is not reported.
    ComponentRegistry registry = make({});
    struct Case {
        int relaisType;
        bool relais, apci;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        CRelais relais;
        CAPCI1500 apci;
        EXPECT_EQ(registry.bindRelais(relais, c.relaisType), c.relais) << c.relaisType;
        EXPECT_EQ(registry.bindApci(apci, c.relaisType), c.apci) << c.relaisType;
        EXPECT_EQ(relais.isPresent(), c.relais);
        EXPECT_EQ(apci.isPresent(), c.apci);
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Registry, LoadsAPluginByNameAndRelaysItsNotifications)
{
    ComponentRegistry registry = make({{QStringLiteral("Scanner"), QStringLiteral(TESSANO_TEST_PLUGIN_NAME)},
                                       {QStringLiteral("Zebra"), QStringLiteral(TESSANO_TEST_PLUGIN_NAME)}});
    CScanners scanner;
    ASSERT_TRUE(registry.bindScanner(scanner));
    QSignalSpy read(&scanner, &ScannerComponent::BarcodeRead);
    QSignalSpy misread(&scanner, &ScannerComponent::Misread);
    // The plugin answers OpenScanner with 44 and emits one read of plugin:4 with the second
    // argument 3, plus one misread. The spies on the proxy see both, so the plugin's signals reach
    // the proxy.
    EXPECT_EQ(scanner.OpenScanner(4, 3), 44);
    scanner.CloseScanner();
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at(0).at(0).toString(), QStringLiteral("plugin:4"));
    EXPECT_EQ(read.at(0).at(1).value<int16_t>(), 3);
    EXPECT_EQ(misread.count(), 1);
    EXPECT_EQ(scanner.AboutBox(), QStringLiteral("Echo-Scanner"));

    // The same plugin offers no label printer.
    CZebra105 zebra;
    // A plugin that lacks a component is reported like a missing one.
    EXPECT_FALSE(registry.bindZebra(zebra));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Konnte Zebra105.ocx nicht einbinden!")});
}

TEST_F(Registry, RealLabelPrintersPrintTheStationsLabelOrAreNotBound)
{
    // One binding attempt: the implementation name, whether the context can render a label, and
    // whether a ZplLabelPrinter must result and whether the binding must succeed.
    struct Case {
        const char* name;
        bool withLabel;
        bool real;   // a ZplLabelPrinter
        bool bound;
    };
    // zpl-serial and zpl-tcp bind only when the context can render the label, sim binds either
    // way, and plain zpl is no valid name.
    const Case cases[] = {
        {"zpl-serial", true, true, true},
        {"zpl-tcp", true, true, true},
        {"sim", true, false, true},
        {"zpl-serial", false, false, false},  // nothing to print: reported like a missing one
        {"zpl-tcp", false, false, false},
        {"sim", false, false, true},
        {"zpl", true, false, false},
    };
    for (const Case& c : cases) {
        DeviceContext context;
        context.timers = &timers;
        if (c.withLabel)
            context.labelZpl = [](const MachineRecord&, const ProductionRecord&, int16_t, int16_t) { return QByteArray("^XA^XZ"); };
        // An empty plugin folder, so only built-in names can bind.
        ComponentRegistry registry({{QStringLiteral("Zebra"), QString::fromLatin1(c.name)}}, QString(), context,
                                   [this](const QString& text) { reports << text; });
        reports.clear();
        CZebra105 zebra;
        EXPECT_EQ(registry.bindZebra(zebra), c.bound) << c.name << c.withLabel;
        EXPECT_EQ(qobject_cast<ZplLabelPrinter*>(zebra.component()) != nullptr, c.real) << c.name << c.withLabel;
        // A failed binding gives exactly the one Zebra105.ocx report.
        EXPECT_EQ(reports, c.bound ? QStringList() : QStringList{QStringLiteral("Konnte Zebra105.ocx nicht einbinden!")});
    }
}

TEST_F(Registry, WithoutPluginFolderOnlyBuiltInsBind)
{
    // Without a plugin folder a plugin name fails with its report, while a built-in in the same
    // registry still binds.
    ComponentRegistry registry = make({{QStringLiteral("Scanner"), QStringLiteral(TESSANO_TEST_PLUGIN_NAME)},
                                       {QStringLiteral("M600"), QStringLiteral("sim")}},
                                      QString());
    CScanners scanner;
    CM600 m600;
    EXPECT_FALSE(registry.bindScanner(scanner));
    EXPECT_TRUE(registry.bindM600(m600));
    EXPECT_EQ(reports, QStringList{QStringLiteral("Konnte Scanner.ocx nicht einbinden!")});
}

} // namespace
