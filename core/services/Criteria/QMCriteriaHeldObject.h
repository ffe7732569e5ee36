#pragma once
// A managed object a criteria holds: an object of a context, or a detached
// object (in no context) that the holder keeps alive.

#include "platform/objectstore/context/ManagedObject.h"

#include <memory>

template <class T> class QMCriteriaHeldObject {
public:
    QMCriteriaHeldObject() = default;
    QMCriteriaHeldObject(std::nullptr_t) { }
    // An object of a context; the context keeps it alive.
    QMCriteriaHeldObject(T* object)
        : m_object(object)
    {
    }
    // A detached object of class T (anything else holds nothing).
    QMCriteriaHeldObject(std::shared_ptr<platform::ManagedObject> detached)
        : m_object(dynamic_cast<T*>(detached.get()))
        , m_owner(m_object ? std::move(detached) : nullptr)
    {
    }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
    std::shared_ptr<platform::ManagedObject> m_owner;
};
