#pragma once
// Binds each proxy to the implementation that the "Components" settings section names
// (keys Scanner, Simatic, M600, Zebra, Relais, Apci, IPTalk). Built in: "sim" for every
// component, "serial" for the scanner, "tcp" for the IP link, "zpl-serial" and "zpl-tcp"
// for the label printer (given the context's labelZpl), "modbus" for the PLC link, the
// relay card and the I/O board (Modbus TCP, see DeviceContext::modbus); "none" (or
// nothing) leaves the component out without a message. Any other name is a Qt plugin file
// of that name in the plugin folder whose root object implements the component's factory
// interface. When that fails, the component's "Konnte … nicht einbinden!" text goes to the
// report callback and the proxy stays empty.
#include "DeviceContext.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class CAPCI1500;
class CIPTalk;
class CM600;
class CRelais;
class CScanners;
class CSimaticW;
class CZebra105;
class QObject;
template <class Component> class ComponentProxy;

class ComponentRegistry {
public:
    using ReportFn = std::function<void(const QString& text)>;

    // The simulated M600, I/O board and IP link run on `context.timers`; without it they
    // cannot be bound.
    ComponentRegistry(QMap<QString, QString> choices, QString pluginDir, DeviceContext context,
                      ReportFn report);

    // Each returns whether the proxy holds an implementation afterwards.
    bool bindScanner(CScanners& proxy);
    bool bindSimatic(CSimaticW& proxy);
    bool bindM600(CM600& proxy);
    bool bindZebra(CZebra105& proxy);
    bool bindIPTalk(CIPTalk& proxy);
    // Bound only for RelaisType 1 (relay card) or 2 (I/O board); otherwise emptied, silently.
    bool bindRelais(CRelais& proxy, int relaisType);
    bool bindApci(CAPCI1500& proxy, int relaisType);

    // The implementation name chosen for a key; "sim" when the section does not name one.
    QString choiceFor(const QString& key) const;

private:
    template <class Component, class Builtin>
    bool bind(ComponentProxy<Component>& proxy, const QString& key, const QString& failureText,
              Builtin builtin);
    // The plugin's root object, or null (with the reason in `why`).
    QObject* loadPlugin(const QString& name, QString& why) const;

    QMap<QString, QString> choices;
    QString pluginDir;
    DeviceContext context;
    ReportFn report;
};
