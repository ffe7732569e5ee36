#pragma once
// The property names of one entity in a fixed order, each with its slot
// number. Immutable and shared: every row and object of an entity points at
// the same table, so their values can sit in flat arrays (KeyedValues.h).

#include "platform_objectstore_export.h"
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT PropertyKeys {
public:
    PropertyKeys() = default;
    explicit PropertyKeys(const QStringList& names);

    qsizetype size() const { return m_names.size(); }
    const QString& at(qsizetype slot) const { return m_names.at(slot); }
    // -1 when `name` has no slot.
    qsizetype indexOf(const QString& name) const { return m_index.value(name, -1); }

    // `keys` (null: no names) with `name` appended; `keys` itself when it
    // already holds it. Each table remembers the tables it grew into, so
    // values filled name by name in the same order share one table instead
    // of making one per instance.
    static std::shared_ptr<const PropertyKeys> adding(
        const std::shared_ptr<const PropertyKeys>& keys, const QString& name);

private:
    QStringList m_names;
    QHash<QString, qsizetype> m_index;
    // Guarded by a mutex in PropertyKeys.cpp; tables are shared across threads.
    mutable QHash<QString, std::shared_ptr<const PropertyKeys>> m_grown;
};

} // namespace platform
