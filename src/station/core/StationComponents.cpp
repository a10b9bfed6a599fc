/*
 * Binds the database first, then hands each device proxy to the registry in a fixed order, passing
 * the relay type to the relay card and the I/O board.
 */
#include "StationComponents.h"

#include "ComponentRegistry.h"
#include "IDatabase.h"

void StationComponents::Bind(ComponentRegistry& registry, int relaisType,
                             std::unique_ptr<IDatabase> db)
{
    database.Bind(std::move(db));
    registry.bindScanner(scanner);
    registry.bindZebra(labelPrinter);
    registry.bindSimatic(plc);
    registry.bindM600(m600);
    registry.bindRelais(relais, relaisType);
    registry.bindApci(ioBoard, relaisType);
}
