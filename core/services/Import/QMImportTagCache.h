#pragma once
// The tags of one import context by name, so a document's entries find
// their tags without a fetch each. Names are matched as QMTag::tagWithName
// matches them: white space and line breaks trimmed from both ends, then
// the exact name, case included ("Sea" and "sea" are two tags).
//
// The tags it hands out belong to the context it was last asked with and
// is used on its queue; it must not outlive that context (a context keeps
// its objects until it is destroyed). A cached tag that was deleted or left
// the context (reset, rollback) is looked up again. keepSavedTags() lets
// it move to another context of the same store: the tags that are saved
// by then are found there again by their IDs, without a fetch. The JSON
// import clears its cache for every document.

#include "qmcoreservices_export.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMTag;

class QMCORESERVICES_EXPORT QMImportTagCache {
public:
    // The tag named like `name` once trimmed: from the cache, else found or
    // made by QMTag::tagWithName and kept. Null when that gives none (an
    // empty name is never cached).
    QMTag* tagWithName(const QString& name, platform::ManagedObjectContext& context);

    // The tags a JSON "tags" value names, in order and each once: an array
    // of strings or of objects with a string "name"; names empty once
    // trimmed and elements of other shapes are skipped. None when the value
    // is not an array (the entry's tags are then left as they are).
    std::optional<QList<QMTag*>> tagsOfJSONValue(const QVariant& value, platform::ManagedObjectContext& context);

    // After a save, before the cache is used with another context: keeps
    // the IDs of the cached tags that are saved, and lets go of the tags
    // themselves.
    void keepSavedTags();

    void clear()
    {
        m_tags.clear();
        m_savedTags.clear();
    }
    // The names with a tag in the cache.
    qsizetype size() const { return m_tags.size(); }

private:
    QHash<QString, QMTag*> m_tags;
    QHash<QString, platform::ManagedObjectID> m_savedTags;
};
