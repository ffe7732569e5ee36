#pragma once
// The visit at each of many dates from one fetch, for work that dates many
// new entries at once (imports, a sync page): the answer
// QMVisit::existingVisitAtDate gives date by date, the visits read when the
// lookup is made.

#include "qmcoreentities_export.h"
#include <QDateTime>

#include <vector>

class QMVisit;

namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMVisitDateLookup {
public:
    // Reads the context's visits (stored and unsaved); on the context's
    // queue. A failed fetch (logged) leaves the lookup empty.
    explicit QMVisitDateLookup(platform::ManagedObjectContext& context);

    // The visit whose span holds `date` (arrived at or before it, departed
    // at or after it or not yet departed), the most recent by timestamp;
    // none for a null date.
    QMVisit* visitAtDate(const QDateTime& date) const;
    bool isEmpty() const { return m_spans.empty(); }

private:
    struct Span {
        qint64 arrival;
        qint64 departure; // no departure: the largest value
        qsizetype rank; // place in the fetch by timestamp, newest first
        QMVisit* visit;
    };
    // By arrival; beside it the latest departure of each span and all before.
    std::vector<Span> m_spans;
    std::vector<qint64> m_latestDepartureSoFar;
};

// While one lives on a thread, QMVisit::existingVisitAtDate answers for
// `context` from `lookup`, for work that dates entries through setters it
// does not call itself (a sync advance applying a record). Its maker keeps
// it only while the context's visits are as the lookup read them. Nested
// scopes: the innermost for its context.
class QMCOREENTITIES_EXPORT QMVisitDateLookupScope {
public:
    QMVisitDateLookupScope(const QMVisitDateLookup& lookup, const platform::ManagedObjectContext& context);
    ~QMVisitDateLookupScope();
    QMVisitDateLookupScope(const QMVisitDateLookupScope&) = delete;
    QMVisitDateLookupScope& operator=(const QMVisitDateLookupScope&) = delete;

    // The lookup of the innermost scope for `context` on this thread; null
    // when none.
    static const QMVisitDateLookup* lookupFor(const platform::ManagedObjectContext* context);

private:
    const QMVisitDateLookup& m_lookup;
    const platform::ManagedObjectContext& m_context;
    const QMVisitDateLookupScope* m_outer;
};
