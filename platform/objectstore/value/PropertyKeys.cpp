// An entity's ordered property names with their slot numbers, and a table extended by one more.
#include "platform/objectstore/value/PropertyKeys.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& growthMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

PropertyKeys::PropertyKeys(const QStringList& names)
    : m_names(names)
{
    // Slot i is names[i] even if a name repeats (the first one answers
    // lookups), so callers can address slots by position.
    m_index.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!m_index.contains(names.at(i)))
            m_index.insert(names.at(i), i);
    }
}

std::shared_ptr<const PropertyKeys> PropertyKeys::adding(
    const std::shared_ptr<const PropertyKeys>& keys, const QString& name)
{
    static const std::shared_ptr<const PropertyKeys> none = std::make_shared<const PropertyKeys>();
    const PropertyKeys& from = keys ? *keys : *none;
    if (from.indexOf(name) >= 0)
        return keys;
    std::lock_guard lock(growthMutex());
    std::shared_ptr<const PropertyKeys>& grown = from.m_grown[name];
    if (!grown) {
        QStringList names = from.m_names;
        names.append(name);
        grown = std::make_shared<const PropertyKeys>(names);
    }
    return grown;
}

} // namespace platform
