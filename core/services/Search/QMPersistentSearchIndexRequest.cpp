// A stored search-index request: the object ID its "update" record names.
#include "core/services/Search/QMPersistentSearchIndexRequest.h"
#include "core/services/Search/QMPersistentSearchIndexRequestKind.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QUrl>

// Resolves through the coordinator of the context this request belongs to. With no context or no
// coordinator the answer is nullopt, just as for an empty or malformed identifier, so a caller
// cannot tell these cases apart.
std::optional<platform::ManagedObjectID> QMPersistentSearchIndexRequest::identifierAsManagedObjectID()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || !context->persistentStoreCoordinator())
        return std::nullopt;
    return managedObjectIDOfIdentifier(*context->persistentStoreCoordinator(), identifier());
}

std::optional<platform::ManagedObjectID> QMPersistentSearchIndexRequest::managedObjectIDOfIdentifier(
    const platform::PersistentStoreCoordinator& coordinator, const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    // Strict parsing makes malformed text such as a stray "%zz" invalid, where the default
    // tolerant mode would repair it into a different URL.
    const QUrl url(identifier, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return coordinator.managedObjectIDForURIRepresentation(url);
}

QString QMPersistentSearchIndexRequestKindText(QMPersistentSearchIndexRequestKind kind)
{
    switch (kind) {
    case QMPersistentSearchIndexRequestKind::Entry:
        return QStringLiteral("entry");
    case QMPersistentSearchIndexRequestKind::Tag:
        return QStringLiteral("tag");
    case QMPersistentSearchIndexRequestKind::Attachment:
        return QStringLiteral("attachment");
    case QMPersistentSearchIndexRequestKind::Journal:
        return QStringLiteral("journal");
    case QMPersistentSearchIndexRequestKind::Place:
        return QStringLiteral("place");
    }
    // Reached only by a value outside the cases above, such as one cast from an integer; it yields
    // a null string.
    return {};
}

// Searches the kinds through the function above, so each spelling is kept in one place. The match
// is exact: "tag" gives Tag, "Tag" gives nullopt.
std::optional<QMPersistentSearchIndexRequestKind> QMPersistentSearchIndexRequestKindFromText(const QString& text)
{
    for (QMPersistentSearchIndexRequestKind kind : QMPersistentSearchIndexRequestKindAllCases()) {
        if (QMPersistentSearchIndexRequestKindText(kind) == text)
            return kind;
    }
    return std::nullopt;
}
