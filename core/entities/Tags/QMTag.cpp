// Tag names, lookups by name and creation on demand.

#include "core/entities/Tags/QMTag.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include <QHash>

namespace {

using platform::Expression;

// White space and line breaks at both ends, as the user may have typed them.
QString trimmedName(const QString& name)
{
    return name.trimmed();
}

} // namespace

// Sets the lowercase copy along with the name. The lookups that ignore case search only that copy,
// so a name written past this setter would not be found by them.
void QMTag::setName(const QString& value)
{
    _QMTag::setName(value);
    setNormalizedName(value.toLower());
}

// The name itself is the identifier, so renaming a tag changes it.
QString QMTag::globalIdentifier()
{
    return name();
}

platform::FetchRequest QMTag::fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = predicate;
    return request;
}

// Takes the name as given and doesn't look for an existing tag, so callers trim and search first.
// Returns null if the insertion fails.
QMTag* QMTag::createTagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    QMTag* tag = insertInManagedObjectContext(&context);
    if (tag)
        tag->setName(name);
    return tag;
}

// Matches the name exactly, case and outer spaces included. Null means either no such tag or a
// failed fetch; only the log tells them apart.
QMTag* QMTag::existingTagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request
        = fetchRequestWithPredicate(Expression::keyPath(QMTagAttributes::name()).equalTo(name));
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching tag named <%@>: %@", name, result.error().description());
        return nullptr;
    }
    const QList<QMTag*> tags = objectsAs<QMTag>(result->objects);
    return tags.isEmpty() ? nullptr : tags.first();
}

// Searches and creates with the same trimmed name, so " Work " finds an existing "Work".
QMTag* QMTag::tagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    const QString trimmed = trimmedName(name);
    if (QMTag* existing = existingTagWithName(trimmed, context))
        return existing;
    return createTagWithName(trimmed, context);
}

QSet<QMTag*> QMTag::tagsWithNames(const QStringList& names, platform::ManagedObjectContext& context)
{
    // One fetch per slice of names rather than one per name: each fetch also
    // walks the context's pending changes, so a fetch per name grows with
    // the square of the count.
    constexpr qsizetype kNamesPerFetch = 500;
    // Keeps the first appearance of each trimmed name: " a", "b", "a ", "" becomes "a", "b".
    // Without this, a new name given twice would be created twice, since the last loop doesn't
    // record the tags it creates.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString trimmed = trimmedName(name);
        // A blank name (an empty option value, ",," in a list) names no tag.
        if (trimmed.isEmpty())
            continue;
        if (!seen.contains(trimmed)) {
            seen.insert(trimmed);
            wanted.append(trimmed);
        }
    }
    QHash<QString, QMTag*> found;
    for (qsizetype start = 0; start < wanted.size(); start += kNamesPerFetch) {
        // mid() stops at the end of the list, so 1201 names are fetched as 500, 500 and 201.
        const QStringList slice = wanted.mid(start, kNamesPerFetch);
        const platform::FetchRequest request = fetchRequestWithPredicate(
            Expression::keyPath(QMTagAttributes::name()).in(Expression::constant(QVariant(slice))));
        QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            QMLogError("Error fetching %d tags by name: %@", int(slice.size()), result.error().description());
            continue;
        }
        for (QMTag* tag : objectsAs<QMTag>(result->objects)) {
            // Several stored tags may share a name; the first one returned is kept.
            if (!found.contains(tag->name()))
                found.insert(tag->name(), tag);
        }
    }
    QSet<QMTag*> tags;
    tags.reserve(wanted.size());
    for (const QString& name : wanted) {
        // value() gives null for a name that isn't in the hash, which is the sign to create the
        // tag.
        QMTag* tag = found.value(name);
        if (!tag)
            tag = createTagWithName(name, context);
        // A tag that couldn't be inserted is left out, so the set can be smaller than the list of
        // names.
        if (tag)
            tags.insert(tag);
    }
    return tags;
}

// Nullopt means the fetch failed, while an empty list means that no tag matches.
std::optional<QList<QMTag*>> QMTag::existingTagsWithNameIgnoringCase(
    const QString& name, platform::ManagedObjectContext& context)
{
    const platform::FetchRequest request
        = fetchRequestWithPredicate(Expression::keyPath(QMTagAttributes::normalizedName()).equalTo(name.toLower()));
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching tags named <%@> ignoring case: %@", name, result.error().description());
        return std::nullopt;
    }
    return objectsAs<QMTag>(result->objects);
}

QMTag* QMTag::existingTagWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    const std::optional<QList<QMTag*>> tags = existingTagsWithNameIgnoringCase(name, context);
    if (!tags || tags->isEmpty())
        return nullptr;
    // Tags may differ only in case. With "work" and "Work" stored, asking for "Work" returns that
    // one; asking for "WORK" returns whichever was fetched first.
    for (QMTag* tag : *tags) {
        if (tag->name() == name)
            return tag;
    }
    return tags->first();
}

std::optional<QStringList> QMTag::namesInJSONValue(const QVariant& value)
{
    // A value that isn't a list gives nullopt, to keep it apart from a list without usable names,
    // which gives an empty one.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList names;
    for (const QVariant& element : value.toList()) {
        QString name;
        if (element.typeId() == QMetaType::QString) {
            name = element.toString();
        } else if (element.typeId() == QMetaType::QVariantMap) {
            const QVariant named = element.toMap().value(QMTagAttributes::name());
            if (named.typeId() == QMetaType::QString)
                name = named.toString();
        }
        // Trimming only tests for blank names here; the name is appended with its spaces. The list
        // " a ", 3, "  " gives just " a ", as the number leaves the name empty.
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    return names;
}
