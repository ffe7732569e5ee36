// Template lookups: by identifier, user-created templates sorted, templates of a journal name, and
// suggested templates.
#include "core/entities/Templates/QMTemplate.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <algorithm>

using platform::Expression;
using platform::Predicate;

namespace {

// Runs a predicate without a limit or sort order; callers that need an order sort the result
// themselves. Failure gives an empty list.
QList<QMTemplate*> fetchTemplates(const Predicate& predicate, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMTemplate::fetchRequest();
    request.predicate = predicate;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    return objectsAs<QMTemplate>(result->objects);
}

// Tests both flags together: (false, false) selects user templates and (true, false) suggested
// ones. Placeholders therefore appear in neither.
Predicate flags(bool suggested, bool placeholder)
{
    return Predicate::andPredicate({ Expression::keyPath(QMTemplateAttributes::isSuggested()).equalTo(suggested),
        Expression::keyPath(QMTemplateAttributes::isPlaceholder()).equalTo(placeholder) });
}

// Takes the list by value, so the caller's own list keeps its order. Templates with equal orders
// stay as they were fetched.
QList<QMTemplate*> inOrder(QList<QMTemplate*> templates)
{
    std::stable_sort(templates.begin(), templates.end(),
        [](QMTemplate* a, QMTemplate* b) { return a->orderValue() < b->orderValue(); });
    return templates;
}

} // namespace

// The flags are not checked, so the result may be a user template, a suggested one or a
// placeholder; a caller that cares must test them.
QMTemplate* QMTemplate::templateWith(const QString& uuid, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMTemplateAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMTemplate*>(result->objects.first());
}

// Only builds the request; the caller runs it. For a journal with sync identifier "7" and name
// "Work" it finds user templates with identifier "7", those named "Work", and those with neither
// reference. One with identifier "9" and name "Home" is left out.
platform::FetchRequest QMTemplate::fetchRequestForUserCreatedTemplates(QMJournal* journal)
{
    platform::FetchRequest request = fetchRequest();
    Predicate predicate = flags(false, false);
    if (journal) {
        // Templates of this journal, plus those that name no journal at all.
        QList<Predicate> ofJournal;
        const QString syncID = journal->syncJournalID();
        const QString name = journal->name();
        // An unset value is skipped because comparing with null would match every template lacking
        // that reference, even one that names a different journal by the other.
        if (!syncID.isNull())
            ofJournal.append(Expression::keyPath(QMTemplateAttributes::journalSyncID()).equalTo(syncID));
        if (!name.isNull())
            ofJournal.append(Expression::keyPath(QMTemplateAttributes::journalName()).equalTo(name));
        // A journal with neither value leaves the filter at all user templates. Adding the clause
        // below regardless would narrow the list to templates without a journal.
        if (!ofJournal.isEmpty()) {
            // Both references must be null: a template with only a name or only an identifier
            // still belongs to a journal.
            ofJournal.append(
                Predicate::andPredicate({ Expression::keyPath(QMTemplateAttributes::journalSyncID()).equalTo(nullptr),
                    Expression::keyPath(QMTemplateAttributes::journalName()).equalTo(nullptr) }));
            predicate = Predicate::andPredicate({ predicate, Predicate::orPredicate(ofJournal) });
        }
    }
    request.predicate = predicate;
    // `true` means ascending. Order starts as the creation time, so older templates come first
    // unless their order has been changed.
    request.sortDescriptors = { { QMTemplateAttributes::order(), true } };
    return request;
}

QList<QMTemplate*> QMTemplate::sortedUserCreatedTemplates(
    QMJournal* /*journal*/, platform::ManagedObjectContext& context)
{
    // The request already sorts, so the result needs no inOrder.
    const QMResult<platform::FetchRequestResult> result
        = context.executeFetchRequest(fetchRequestForUserCreatedTemplates(nullptr));
    if (!result)
        return {};
    return objectsAs<QMTemplate>(result->objects);
}

QList<QMTemplate*> QMTemplate::templatesWithJournalName(
    const QString& journalName, platform::ManagedObjectContext& context)
{
    // Matches on the name alone, so suggested templates and placeholders with this journal name
    // are included.
    return fetchTemplates(Expression::keyPath(QMTemplateAttributes::journalName()).equalTo(journalName), context);
}

QList<QMTemplate*> QMTemplate::suggestedTemplates(platform::ManagedObjectContext& context)
{
    return fetchTemplates(flags(true, false), context);
}

QList<QMTemplate*> QMTemplate::sortedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    return inOrder(suggestedTemplates(context));
}

// Depends on the inverse relationship being up to date. After deleting categories, the context
// must process its pending changes first, or their templates still seem to be listed.
QList<QMTemplate*> QMTemplate::abandonedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    QList<QMTemplate*> abandoned;
    for (QMTemplate* suggested : suggestedTemplates(context)) {
        if (suggested->templateCategories().isEmpty())
            abandoned.append(suggested);
    }
    return abandoned;
}

void QMTemplate::deleteAbandonedSuggestedTemplates(platform::ManagedObjectContext& context)
{
    // The list is complete before the first deletion, so deleting does not disturb the walk.
    for (QMTemplate* abandoned : abandonedSuggestedTemplates(context))
        context.deleteObject(abandoned);
}

QList<QMTemplate*> QMTemplate::itemsNeedingUpload(platform::ManagedObjectContext& context)
{
    // The shared sync helper decides what counts as changed; this method only supplies the
    // template type.
    return QMSyncableItemsNeedingUpload<QMTemplate>(context);
}
