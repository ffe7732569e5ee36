// Tag lookups of an import by name, fetched or made once per name.

#include "core/services/Import/QMImportTagCache.h"

#include "core/entities/Tags/QMTag.h"

// Turns tag names into tags through three stages: live pointers, then saved IDs, then QMTag's own
// lookup; a later hit under a non-empty name is put back into the first stage. A JSON value sends
// each of its names through that same path. keepSavedTags reads every cached pointer, so it has to
// run while their context still exists.
QMTag* QMImportTagCache::tagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    const QString trimmed = name.trimmed();
    if (const auto found = m_tags.constFind(trimmed); found != m_tags.constEnd()) {
        QMTag* cached = *found;
        // A pointer that fails this test stays in the map until an insert under the same key
        // overwrites it.
        if (cached->managedObjectContext() == &context && !cached->isDeleted())
            return cached;
    }
    if (const auto saved = m_savedTags.constFind(trimmed); saved != m_savedTags.constEnd()) {
        // A fault: linking entries to it loads nothing.
        auto* tag = dynamic_cast<QMTag*>(context.objectWithID(*saved));
        if (tag && !tag->isDeleted()) {
            m_tags.insert(trimmed, tag);
            return tag;
        }
    }
    QMTag* tag = QMTag::tagWithName(trimmed, context);
    if (tag && !trimmed.isEmpty())
        m_tags.insert(trimmed, tag);
    return tag;
}

void QMImportTagCache::keepSavedTags()
{
    for (auto it = m_tags.constBegin(); it != m_tags.constEnd(); ++it) {
        QMTag* tag = it.value();
        // A tag with only a temporary ID adds nothing to the saved IDs.
        if (tag->managedObjectContext() && !tag->isDeleted() && !tag->objectID().isTemporaryID())
            m_savedTags.insert(it.key(), tag->objectID());
    }
    m_tags.clear();
}

std::optional<QList<QMTag*>> QMImportTagCache::tagsOfJSONValue(
    const QVariant& value, platform::ManagedObjectContext& context)
{
    const std::optional<QStringList> names = QMTag::namesInJSONValue(value);
    if (!names)
        return std::nullopt;
    QList<QMTag*> tags;
    for (const QString& name : *names) {
        QMTag* tag = tagWithName(name, context);
        // Names that resolve to one tag list it once, at its first position.
        if (tag && !tags.contains(tag))
            tags.append(tag);
    }
    return tags;
}
