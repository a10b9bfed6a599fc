#pragma once
// Root interface of a component plugin: one factory per component kind, told apart by the
// interface id declared next to each component interface.
#include "DeviceContext.h"

#include <QString>

template <class Component>
class ComponentFactory {
public:
    virtual ~ComponentFactory() = default;
    // A new implementation owned by the caller, or null when this plugin cannot make one.
    // `name` is the implementation name from the "Components" settings section.
    virtual Component* create(const QString& name, const DeviceContext& context) = 0;
};
