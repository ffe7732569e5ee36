#pragma once
// A stored "Tag" record: a name entries carry, global to the store. Tags are
// found by exact name (so names differing only in case coexist) or ignoring
// case through normalizedName, created on demand, listed and counted for the
// tag pickers and statistics, and tested for being a valid hashtag.
//
// Every operation runs on the caller's context and queue. Lists are never
// absent: a failed fetch answers an empty list, a failed count 0.

#include "qmcoreentities_export.h"
#include "_QMTag.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QMJournal;

class QMCOREENTITIES_EXPORT QMTag : public _QMTag {
public:
    // Stores the name as given and normalizedName as its locale-independent
    // lower-case form.
    void setName(const QString& value) override;
    // The tag's name.
    QString globalIdentifier();

    // "Tag" with `predicate`, no ordering.
    static platform::FetchRequest fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate);
    // A new tag named exactly `name` (no trimming, no lookup).
    static QMTag* createTagWithName(const QString& name, platform::ManagedObjectContext& context);
    // The tag named exactly `name`, or null.
    static QMTag* existingTagWithName(const QString& name, platform::ManagedObjectContext& context);
    // The tag named like `name` without surrounding white space and line
    // breaks, created when there is none.
    static QMTag* tagWithName(const QString& name, platform::ManagedObjectContext& context);
    // tagWithName for each name; names that trim alike give one tag, and a
    // name of white space alone gives none.
    static QSet<QMTag*> tagsWithNames(const QStringList& names, platform::ManagedObjectContext& context);
    // The names a JSON "tags" value holds, in order: an array of strings or
    // of objects with a string "name"; names of white space alone and
    // elements of other shapes are skipped. None when the value is not an
    // array.
    static std::optional<QStringList> namesInJSONValue(const QVariant& value);
    // Every tag whose normalizedName equals the lower-case form of `name`;
    // nothing when the fetch fails.
    static std::optional<QList<QMTag*>> existingTagsWithNameIgnoringCase(
        const QString& name, platform::ManagedObjectContext& context);
    // Of those, the one named exactly `name`, else the first; null for none.
    static QMTag* existingTagWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);

    // name BEGINSWITH prefix, case-sensitive.
    static platform::Predicate predicateForTagsWithPrefix(const QString& prefix);
    // Tags of at least one entry of the journals; every tag when the list
    // is empty.
    static platform::Predicate predicateForTagsInJournals(const QList<QMJournal*>& journals);
    static QList<QMTag*> tagsInJournals(const QList<QMJournal*>& journals, platform::ManagedObjectContext& context);
    // normalizedName begins with the lower-case text; ordered by name.
    static QList<QMTag*> tagsBeginningWithString(const QString& text, platform::ManagedObjectContext& context);
    // Ordered by normalizedName.
    static QList<QMTag*> tagsSortedByNameInContext(platform::ManagedObjectContext& context);
    // Ordered by name.
    static QList<QMTag*> tagsWithPredicate(
        const platform::Predicate& predicate, platform::ManagedObjectContext& context);
    // By number of entries (of the journals, when given and not empty)
    // descending, then by name (code-unit order). Without journals every
    // tag is listed, also tags without entries.
    static QList<QMTag*> tagsSortedByFrequencyInJournals(
        const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context);

    static quint64 tagCountInContext(platform::ManagedObjectContext& context);
    // Tags used by an entry of the journals; all tags without journals, 0
    // for an empty list.
    static quint64 tagCountForJournals(
        const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context);
    // Tags carried by at least one entry matching `entryPredicate`.
    static quint64 tagCountForEntryPredicate(
        const platform::Predicate& entryPredicate, platform::ManagedObjectContext& context);
    // Entries of the journals that carry this tag, counted in its context.
    quint64 tagCountForJournals(const QList<QMJournal*>& journals);

    // Whether "#" + name is exactly one hashtag covering the whole name.
    bool isValidHashtag();
};
