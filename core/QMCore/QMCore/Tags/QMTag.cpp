// Tag names, lookups by name and creation on demand.

#include "QMCore/Tags/QMTag.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/ManagedObjects/QMObjectsAs.h"

namespace {

using platform::Expression;

// White space and line breaks at both ends, as the user may have typed them.
QString trimmedName(const QString& name)
{
    return name.trimmed();
}

} // namespace

// Keeps the lower-case copy in step with the name. The lookups that ignore case search only that
// copy, so a name stored without going through this setter would not be found by them.
void QMTag::setName(const QString& value)
{
    _QMTag::setName(value);
    setNormalizedName(value.toLower());
}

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

// Inserts without looking for an existing tag of that name, and stores the name untrimmed;
// tagWithName does both steps first. Returns null when the insertion gives no object.
QMTag* QMTag::createTagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    QMTag* tag = insertInManagedObjectContext(&context);
    if (tag)
        tag->setName(name);
    return tag;
}

// Matches the name exactly, including case and surrounding white space. A failed fetch is logged
// and then looks the same to the caller as no match, so tagWithName goes on to create a tag in
// that case.
QMTag* QMTag::existingTagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request =
        fetchRequestWithPredicate(Expression::keyPath(QMTagAttributes::name()).equalTo(name));
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching tag named <%@>: %@", name, result.error().description());
        return nullptr;
    }
    const QList<QMTag*> tags = objectsAs<QMTag>(result->objects);
    return tags.isEmpty() ? nullptr : tags.first();
}

QMTag* QMTag::tagWithName(const QString& name, platform::ManagedObjectContext& context)
{
    // The same trimmed text serves the lookup and the creation; otherwise " Work " would miss the
    // stored "Work" and add a second tag.
    const QString trimmed = trimmedName(name);
    if (QMTag* existing = existingTagWithName(trimmed, context))
        return existing;
    return createTagWithName(trimmed, context);
}

QSet<QMTag*> QMTag::tagsWithNames(const QStringList& names, platform::ManagedObjectContext& context)
{
    QSet<QMTag*> tags;
    for (const QString& name : names) {
        // Names that lead to the same tag, such as "Work" and " Work", collapse into one member,
        // so the set can be smaller than the list. Names whose tag could not be created are left
        // out.
        if (QMTag* tag = tagWithName(name, context))
            tags.insert(tag);
    }
    return tags;
}

// An absent result means the fetch failed, while an empty list means no tag matches. The name is
// lowered with the same call as in setName, which the equality test depends on.
std::optional<QList<QMTag*>> QMTag::existingTagsWithNameIgnoringCase(const QString& name,
                                                                    platform::ManagedObjectContext& context)
{
    const platform::FetchRequest request =
        fetchRequestWithPredicate(Expression::keyPath(QMTagAttributes::normalizedName()).equalTo(name.toLower()));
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
    // Several tags may differ only in case, so the exact spelling wins: with "Work" and "work"
    // stored, asking for "work" gives the second. Asking for "WORK" gives whichever the fetch
    // returned first, as the request sets no order.
    for (QMTag* tag : *tags) {
        if (tag->name() == name)
            return tag;
    }
    return tags->first();
}

// Accepts a list whose elements are plain strings or maps holding the name as a string; a value
// that is not a list gives no result at all. Other elements and blank names are skipped, so
// "Home", 5 and "  " yield just "Home".
std::optional<QStringList> QMTag::namesInJSONValue(const QVariant& value)
{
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
        // Trimming only decides whether the name is blank; the name itself is kept as written, and
        // order and duplicates are preserved.
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    return names;
}
