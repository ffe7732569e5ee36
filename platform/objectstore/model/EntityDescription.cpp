// An entity's root entity and whether it is a kind of another.
#include "platform/objectstore/model/EntityDescription.h"

namespace platform {

const EntityDescription* EntityDescription::rootEntity() const
{
    const EntityDescription* entity = this;
    while (entity->m_superentity)
        entity = entity->m_superentity;
    return entity;
}

bool EntityDescription::isKindOfEntity(const EntityDescription* other) const
{
    for (const EntityDescription* entity = this; entity; entity = entity->m_superentity) {
        if (entity == other)
            return true;
    }
    return false;
}

} // namespace platform
