// The store counts usage events report, each fetched synchronously on its own private context, with
// 0 on failure.
#include "core/services/Analytics/QMAnalyticsStoreTotals.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMUser.h"

#include <functional>
#include <memory>

namespace {

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;

// Runs `work` on a fresh private-queue context and hands back its result. Callers name Result
// explicitly, since it can't be deduced from a lambda passed as a std::function. Results should be
// plain values, because the context is released on return.
template <typename Result>
Result onPrivateContext(Result fallback, const std::function<Result(platform::ManagedObjectContext&)>& work)
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return fallback;
    const std::shared_ptr<platform::ManagedObjectContext> context(
        stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
    Result result = fallback;
    // Waiting is what makes the by-reference captures sound: `result` and `context` are locals and
    // must outlive the block.
    context->performAndWait([&] { result = work(*context); });
    return result;
}

// Without a predicate every record of the entity is counted. Each call opens its own context, so
// totals read one after another are separate readings and may differ if the store changes in
// between.
qint64 count(const QString& entityName, const std::optional<Predicate>& predicate = std::nullopt)
{
    return onPrivateContext<qint64>(0, [&](platform::ManagedObjectContext& context) {
        FetchRequest request;
        request.entityName = entityName;
        if (predicate)
            request.predicate = *predicate;
        // Asks for the number of matches instead of the objects themselves.
        request.resultType = platform::FetchRequestResultType::Count;
        return qint64(safeCountForFetchRequest(context, request));
    });
}

Predicate isNo(const QString& key)
{
    return Expression::keyPath(key).equalTo(Expression::constant(false));
}

} // namespace

namespace QMAnalyticsStoreTotals {

qint64 entries()
{
    // No predicate, so entries in the Trash are included here, while templateEntries() leaves them
    // out.
    return count(QMEntry::entityName());
}

qint64 journals()
{
    // All three flags must be false: a journal that is hidden but otherwise ordinary is not
    // counted.
    return count(QMJournal::entityName(),
        Predicate::andPredicate({ isNo(QMJournalAttributes::localOnly()), isNo(QMJournalAttributes::hidden()),
            isNo(QMJournalAttributes::placeholderForEncryptedJournal()) }));
}

qint64 attachments()
{
    return count(QMAttachment::entityName());
}

qint64 templateEntries()
{
    return count(QMEntry::entityName(), QMEntryQueries::predicateForTemplateEntriesNotInTrash());
}

qint64 templates()
{
    // Both flags must be false, so setting either one is enough to exclude a template.
    return count(QMTemplate::entityName(),
        Predicate::andPredicate(
            { isNo(QMTemplateAttributes::isSuggested()), isNo(QMTemplateAttributes::isPlaceholder()) }));
}

qint64 images()
{
    return count(QMPhoto::entityName());
}
qint64 videos()
{
    return count(QMVideo::entityName());
}
qint64 audios()
{
    return count(QMAudio::entityName());
}

bool signedIn()
{
    // The user is reduced to a bool inside the block, so no managed object leaves its context.
    // False means either no current user or no shared store.
    return onPrivateContext<bool>(false,
        [](platform::ManagedObjectContext& context) { return QMUser::currentUserInContext(context) != nullptr; });
}

} // namespace QMAnalyticsStoreTotals
