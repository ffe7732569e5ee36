#pragma once
// Fixtures shared by the entry text, media and metadata tests.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Tags/QMTag.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>

namespace entrycontent {

inline QMEntry* newEntry(QMTestStore& store, const QString& markdown = {})
{
    QMRegisterValueTransformers();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    if (!markdown.isNull())
        entry->setMarkdownText(markdown);
    return entry;
}

template <class T> T* newAttachment(QMTestStore& store, const QString& identifier, QMEntry* entry)
{
    T* attachment = T::insertInManagedObjectContext(&store.mainContext());
    attachment->setIdentifier(identifier);
    if (entry)
        attachment->setEntry(entry);
    return attachment;
}

inline QString photoEmbed(const QString& identifier)
{
    return QStringLiteral("![](quillmark-moment://%1)").arg(identifier);
}

// Runs the main queue until `done` holds; false after a generous wait.
inline bool runUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Whether the store holds exactly one entry with `uuid`, read through a
// fresh private context (so unsaved changes of the main context don't count).
inline bool isEntryStored(QMTestStore& store, const QString& uuid)
{
    auto reader = store.newPrivateContext();
    bool found = false;
    reader->performAndWait([&] {
        const auto fetched = reader->executeFetchRequest(QMEntryQueries::fetchRequestWithPredicate(
            platform::Expression::keyPath(QMEntryAttributes::uuid()).equalTo(platform::Expression::constant(uuid))));
        found = fetched && fetched->objects.size() == 1;
    });
    return found;
}

// Rich-text JSON of one plain text node.
inline QString textDocument(const QString& text)
{
    return QMRichTextJSONDocument({ EditorTextNode::text(text) }).jsonString();
}

// The entry's tag names, sorted so that comparisons do not depend on set order.
inline QStringList sortedTagNames(QMEntry* entry)
{
    QStringList names;
    for (QMTag* tag : entry->tags())
        names.append(tag->name());
    names.sort();
    return names;
}

// The in-app link to the entry with `id`.
inline QString entryLink(const QString& id)
{
    return QStringLiteral("quillmark://view?entryId=") + id;
}

} // namespace entrycontent
