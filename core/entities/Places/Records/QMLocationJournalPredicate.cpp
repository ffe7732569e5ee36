// Locations by the journals of their entries, and the waiting form of the
// details lookup.

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/objectstore/predicate/Expression.h"

#include <atomic>

using platform::Expression;
using platform::Predicate;

Predicate QMLocation::predicateForInAnyJournalWithJournals(const std::optional<QSet<QMJournal*>>& journals)
{
    const QString entries = QStringLiteral("entries");
    // "Has entries": a to-many relationship is never nil, so comparing it
    // with nil says nothing the store can run; its count does.
    if (!journals)
        return Expression::keyPath(entries + QStringLiteral(".@count")).greaterThan(0);
    QList<platform::ManagedObjectID> ids;
    for (QMJournal* journal : *journals) {
        if (journal)
            ids.append(journal->objectID());
    }
    if (ids.isEmpty())
        return Predicate::falsePredicate();
    return Expression::keyPath(entries + QStringLiteral(".journal")).any().in(ids)
        && Expression::keyPath(entries + QStringLiteral(".@count")).greaterThan(0);
}

namespace {

// Keeps the waiting caller's promise: fulfilled by the first answer, or with
// none when the request is dropped unanswered (a service that forgets it, a
// context gone before it could deliver), so a wait always ends.
class DetailsPromise {
public:
    std::future<QMDetachedObject> future() { return m_promise.get_future(); }
    void fulfil(QMDetachedObject location)
    {
        if (m_done.exchange(true))
            return;
        m_promise.set_value(std::move(location));
    }
    ~DetailsPromise() { fulfil(nullptr); }

private:
    std::promise<QMDetachedObject> m_promise;
    std::atomic<bool> m_done { false };
};

} // namespace

std::future<QMDetachedObject> QMLocation::fetchDetails()
{
    auto promise = std::make_shared<DetailsPromise>();
    std::future<QMDetachedObject> answer = promise->future();
    fetchDetailsWithCompletion([promise](QMDetachedObject location) { promise->fulfil(std::move(location)); });
    return answer;
}
