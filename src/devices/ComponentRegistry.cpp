/*
 * Resolves each device component named in the settings to an implementation and binds it into its
 * proxy. Every public bindX method passes its settings key, failure text and a lambda of built-in
 * names to the template bind. That method tries the lambda first, then a Qt plugin loaded from
 * pluginDir through loadPlugin. The registry's DeviceContext reaches built-ins by lambda capture
 * and plugin factories through create. Each result is logged to the device category, and a failure
 * also goes to the report callback when one is set.
 */
#include "ComponentRegistry.h"

#include "CAPCI1500.h"
#include "CIPTalk.h"
#include "CM600.h"
#include "CRelais.h"
#include "CScanners.h"
#include "CSimaticW.h"
#include "CZebra105.h"
#include "JournalEvent.h"
#include "LogCategories.h"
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

#include <QDir>
#include <QPluginLoader>
#include <QRegularExpression>

namespace {

// Names are compared case-sensitively, so "Sim" is not the simulator: it passes isPlainName and is
// tried as a plugin file of that name.
const QString kSim = QStringLiteral("sim");
const QString kNone = QStringLiteral("none");
const QString kModbus = QStringLiteral("modbus");

// A plugin name from the settings names a file in the plugin folder, never a path.
bool isPlainName(const QString& name)
{
    // Only letters, digits, underscore and hyphen, 1 to 64 characters. No slash, dot or space is
    // allowed, so a name cannot leave the plugin folder or carry its own suffix.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(name).hasMatch();
}

} // namespace

ComponentRegistry::ComponentRegistry(QMap<QString, QString> names, QString dir, DeviceContext ctx,
                                     ReportFn reportFn)
    : choices(std::move(names)), pluginDir(std::move(dir)), context(std::move(ctx)), report(std::move(reportFn))
{
}

QString ComponentRegistry::choiceFor(const QString& key) const
{
    // A missing key and a value of only spaces both give an empty string here, so both fall back
    // to the simulator; " modbus " is trimmed to "modbus".
    const QString name = choices.value(key).trimmed();
    return name.isEmpty() ? kSim : name;
}

template <class Component, class Builtin>
bool ComponentRegistry::bind(ComponentProxy<Component>& proxy, const QString& key, const QString& failureText,
                             Builtin builtin)
{
    // The proxy is emptied first, so every early return (the "none" choice and every failure)
    // leaves it without an implementation rather than with the one bound before.
    proxy.bind(nullptr);
    const QString name = choiceFor(key);
    if (name == kNone)
        return false;
    // Built-ins win. A plugin file is looked for only when the lambda returns null, which also
    // happens for a built-in name whose prerequisites in the context are missing.
    std::unique_ptr<Component> impl = builtin(name);
    QString why;
    if (!impl) {
        if (QObject* root = loadPlugin(name, why)) {
            // A plugin that loads but whose root object does not implement this component's
            // factory interface fails the cast and leaves impl null.
            if (auto* factory = qobject_cast<ComponentFactory<Component>*>(root))
                impl.reset(factory->create(name, context));
            // This overwrites the reason only when a root object exists; when loading failed, why
            // keeps the text set by loadPlugin.
            why = impl ? QString() : QStringLiteral("the plugin provides no %1 component").arg(key);
        }
    }
    if (!impl) {
        JournalEvent(lcDevice()).device(key).reason(why).warning(
            QStringLiteral("Komponente %1 (%2) nicht eingebunden").arg(key, name));
        if (report)
            report(failureText);
        return false;
    }
    proxy.bind(std::move(impl));
    JournalEvent(lcDevice()).device(key).info(QStringLiteral("Komponente %1 (%2) eingebunden").arg(key, name));
    return true;
}

QObject* ComponentRegistry::loadPlugin(const QString& name, QString& why) const
{
    if (!isPlainName(name)) {
        why = QStringLiteral("not a plugin name");
        return nullptr;
    }
    if (pluginDir.isEmpty()) {
        why = QStringLiteral("no plugin folder");
        return nullptr;
    }
    // absoluteFilePath joins the folder and the bare name; a relative pluginDir is resolved
    // against the current working directory.
    QPluginLoader loader(QDir(pluginDir).absoluteFilePath(name));
    QObject* root = loader.instance();
    // A null root means the library could not be loaded or yielded no root object; errorString
    // gives the loader's own reason.
    if (!root)
        why = loader.errorString();
    return root;
}

bool ComponentRegistry::bindScanner(CScanners& proxy)
{
    return bind(proxy, QStringLiteral("Scanner"), QStringLiteral("Konnte Scanner.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<ScannerComponent> {
                    if (name == kSim)
                        return std::make_unique<SimScanner>();
                    // The serial scanner gets the port-to-device function and the scanner line
                    // settings from the context.
                    if (name == QLatin1String("serial"))
                        return std::make_unique<SerialScanner>(context.serialDevice, context.scanner);
                    return nullptr;
                });
}

bool ComponentRegistry::bindSimatic(CSimaticW& proxy)
{
    return bind(proxy, QStringLiteral("Simatic"), QStringLiteral("Konnte SimaticW.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<SimaticComponent> {
                    if (name == kSim)
                        return std::make_unique<SimSimatic>();
                    if (name == kModbus)
                        return std::make_unique<ModbusSimatic>(context.modbus);
                    return nullptr;
                });
}

bool ComponentRegistry::bindM600(CM600& proxy)
{
    return bind(proxy, QStringLiteral("M600"), QStringLiteral("Konnte m600.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<M600Component> {
                    // Only the simulator is built in. Without a timer port even "sim" returns null
                    // and is then tried as a plugin named sim.
                    return name == kSim && context.timers ? std::make_unique<SimM600>(*context.timers) : nullptr;
                });
}

bool ComponentRegistry::bindZebra(CZebra105& proxy)
{
    return bind(proxy, QStringLiteral("Zebra"), QStringLiteral("Konnte Zebra105.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<ZebraComponent> {
                    if (name == kSim)
                        return std::make_unique<SimZebra>(context.labelPng, context.labelPngFolder);
                    // The real printers print what the station's label layout makes.
                    if (!context.labelZpl)
                        return nullptr;
                    if (name == QLatin1String("zpl-serial"))
                        return ZplLabelPrinter::Serial(context.serialDevice, context.labelZpl);
                    if (name == QLatin1String("zpl-tcp"))
                        return ZplLabelPrinter::Tcp(context.labelHost, context.labelPort, context.labelZpl);
                    return nullptr;
                });
}

bool ComponentRegistry::bindIPTalk(CIPTalk& proxy)
{
    return bind(proxy, QStringLiteral("IPTalk"), QStringLiteral("Konnte IPTalk.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<IPTalkComponent> {
                    // Without timers, "sim" falls through to the tcp test and then to the plugin
                    // search.
                    if (name == kSim && context.timers)
                        return std::make_unique<SimIPTalk>(*context.timers, context.simServerDbName);
                    if (name == QLatin1String("tcp"))
                        return std::make_unique<TcpIPTalk>(context.ipConnectTimeoutMs);
                    return nullptr;
                });
}

bool ComponentRegistry::bindRelais(CRelais& proxy, int relaisType)
{
    // RelaisType 1 selects the relay card and 2 the I/O board, so for any type at most one of
    // bindRelais and bindApci binds. The other proxy is emptied with no log entry and no report.
    if (relaisType != 1) {
        proxy.bind(nullptr);
        return false;
    }
    return bind(proxy, QStringLiteral("Relais"), QStringLiteral("Konnte Relais.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<RelaisComponent> {
                    if (name == kSim)
                        return std::make_unique<SimRelais>();
                    if (name == kModbus)
                        return std::make_unique<ModbusRelais>(context.modbus);
                    return nullptr;
                });
}

bool ComponentRegistry::bindApci(CAPCI1500& proxy, int relaisType)
{
    // The counterpart of the check in bindRelais: only type 2 binds the I/O board.
    if (relaisType != 2) {
        proxy.bind(nullptr);
        return false;
    }
    return bind(proxy, QStringLiteral("Apci"), QStringLiteral("Konnte Apci.ocx nicht einbinden!"),
                [this](const QString& name) -> std::unique_ptr<ApciComponent> {
                    if (name == kSim && context.timers)
                        return std::make_unique<SimApci>(*context.timers);
                    if (name == kModbus)
                        return std::make_unique<ModbusApci>(context.modbus);
                    return nullptr;
                });
}
