#pragma once
// The handle an observer registration returns. Dropping the handle (or
// calling reset()) removes the registration; a default-constructed or
// moved-from handle holds nothing. The handle may outlive the centre that
// issued it: removal then does nothing.

#include "platform_foundation_export.h"
#include <QtGlobal>

#include <memory>

namespace platform {

// Implemented by whatever keeps registrations.
class PLATFORM_FOUNDATION_EXPORT ObserverRegistry {
public:
    virtual ~ObserverRegistry() = default;
    // Removes the registration `id`; a no-op when it is already gone.
    virtual void removeObserver(quint64 id) = 0;
};

class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(std::weak_ptr<ObserverRegistry> registry, quint64 id)
        : m_registry(std::move(registry))
        , m_id(id)
    {
    }
    ~ObserverToken() { reset(); }

    ObserverToken(ObserverToken&& other) noexcept
        : m_registry(std::move(other.m_registry))
        , m_id(other.m_id)
    {
        other.m_registry.reset();
        other.m_id = 0;
    }
    ObserverToken& operator=(ObserverToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_registry = std::move(other.m_registry);
            m_id = other.m_id;
            other.m_registry.reset();
            other.m_id = 0;
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    // True while the handle holds a registration it has not removed.
    bool isValid() const { return m_id != 0; }

    // Removes the registration now.
    void reset()
    {
        if (m_id == 0)
            return;
        if (std::shared_ptr<ObserverRegistry> registry = m_registry.lock())
            registry->removeObserver(m_id);
        m_registry.reset();
        m_id = 0;
    }

private:
    std::weak_ptr<ObserverRegistry> m_registry;
    quint64 m_id = 0;
};

} // namespace platform
