#pragma once
// Common part of the component proxies. A proxy implements its component's interface
// itself: it holds the bound implementation or none, checks presence before every call
// (an absent component gives the documented harmless result and is not called), and
// re-emits the implementation's notifications as its own signals on its thread.
#include "NotificationRelay.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>

template <class Component>
class ComponentProxy : public Component {
public:
    // Result of a short operation while the component is absent.
    static constexpr int16_t kAbsent = -1;

    explicit ComponentProxy(QObject* parent = nullptr) : Component(parent) {}
    ~ComponentProxy() override { dispose(take()); }

    ComponentProxy(const ComponentProxy&) = delete;
    ComponentProxy& operator=(const ComponentProxy&) = delete;

    // Takes ownership; a previous implementation is disposed of. Null leaves it absent.
    void bind(std::unique_ptr<Component> impl)
    {
        dispose(take());
        bound = impl.release();
        if (bound)
            NotificationRelay::connect(*bound, *this, Component::staticMetaObject);
    }
    // Hands the implementation back; the proxy is absent afterwards.
    std::unique_ptr<Component> release() { return std::unique_ptr<Component>(take()); }

    bool isPresent() const { return !bound.isNull(); }
    Component* component() const { return bound.data(); }

    // Empty while absent.
    QString AboutBox() const override { return bound ? bound->AboutBox() : QString(); }

protected:
    template <class R, class Op>
    R forward(R absent, Op&& op)
    {
        return bound ? op(*bound) : absent;
    }
    template <class Op>
    void forward(Op&& op)
    {
        if (bound)
            op(*bound);
    }

private:
    Component* take()
    {
        Component* c = bound.data();
        bound.clear();
        if (c)
            QObject::disconnect(c, nullptr, this, nullptr);
        return c;
    }
    static void dispose(Component* c)
    {
        if (!c)
            return;
        if (c->thread() == QThread::currentThread())
            delete c;
        else
            c->deleteLater();
    }

    // Guarded: an implementation destroyed elsewhere leaves the proxy absent, not dangling.
    QPointer<Component> bound;
};
