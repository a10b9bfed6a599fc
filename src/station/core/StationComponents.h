#pragma once
// The device and database components of the main form: one proxy each, bound once when
// the form is created and kept for its life. A component that cannot be bound stays
// absent; every later use checks presence.
#include "CAPCI1500.h"
#include "CDB_OBJs.h"
#include "CM600.h"
#include "CRelais.h"
#include "CScanners.h"
#include "CSimaticW.h"
#include "CZebra105.h"

#include <memory>

class ComponentRegistry;
class IDatabase;

class StationComponents {
public:
    StationComponents() = default;
    StationComponents(const StationComponents&) = delete;
    StationComponents& operator=(const StationComponents&) = delete;

    // Binds the devices in the form's order; the registry reports each failure with its
    // "Konnte … nicht einbinden!" text. The relay card and the I/O board are bound only
    // for the relay type that names them.
    void Bind(ComponentRegistry& registry, int relaisType, std::unique_ptr<IDatabase> database);

    CDB_OBJs database;
    CScanners scanner;
    CZebra105 labelPrinter;
    CSimaticW plc;
    CM600 m600;
    CRelais relais;
    CAPCI1500 ioBoard;
};
