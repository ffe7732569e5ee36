#pragma once
// Which entries a book holds, copied out of the book as object identifiers
// so that another context (a statistics calculation's own) can query them,
// and the entry and attachment conditions built from it.

#include "qmcoreservices_export.h"
#include "core/model/Transformers/QMBookDateSelection.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>

#include <optional>

class QMBook;

namespace platform {
class ManagedObjectContext;
}

struct QMCORESERVICES_TESTING_EXPORT QMBookSelection {
    // Empty: no journal condition.
    QList<platform::ManagedObjectID> journals;
    std::optional<QMBookDateSelection> dateSelection;
    // Empty: no tag condition.
    QList<platform::ManagedObjectID> tags;
    QList<platform::ManagedObjectID> excludeTags;
    QList<platform::ManagedObjectID> excludedEntries;
    // With tags: every tag (true) or any (false).
    bool matchAllTags = true;
    bool includeSectionPages = false;
    // When present the selection is exactly these entries.
    std::optional<QList<platform::ManagedObjectID>> explicitEntryIDs;

    // The identifiers of `objects`, in order (null members left out).
    template <class T> static QList<platform::ManagedObjectID> identifiersOf(const QList<T*>& objects)
    {
        QList<platform::ManagedObjectID> ids;
        ids.reserve(objects.size());
        for (T* object : objects) {
            if (object)
                ids.append(object->platform::ManagedObject::objectID());
        }
        return ids;
    }

    // The book's selection; call on the book's queue.
    static QMBookSelection ofBook(QMBook& book);

    // The entries of the selection, as objects of `context` (looked up by
    // identifier): the AND of the journal, date, tag, excluded-tag and
    // excluded-entry conditions that apply (TRUE for none), or exactly the
    // explicit entries. Call on the context's queue.
    platform::Predicate entryPredicate(platform::ManagedObjectContext& context) const;
    // The same for the photos of those entries. Every condition is taken on
    // the attachment's entry.
    platform::Predicate attachmentPredicate() const;
};

// The book's date condition on the attachment's entry; the other
// attachment conditions are QMAttachment's.
struct QMCORESERVICES_TESTING_EXPORT QMBookAttachmentPredicates {
    QMBookAttachmentPredicates() = delete;

    // The selection's date condition on entry.normalizedGMTDate.
    static platform::Predicate predicateForEntryDates(const QMBookDateSelection& selection);
};
