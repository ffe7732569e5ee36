// Holding the index's transaction open across the pages of a pass over persisted requests.
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainerState.h"

#include "core/foundation/Logging/QMLog.h"

#include <utility>

namespace {

// A page holds 200 requests: five make a segment of a thousand entries.
constexpr int kSearchPagesPerHeldCommit = 5;

bool indexHoldsTransaction(const std::shared_ptr<QMSearchIndexQueue>& queue)
{
    bool holds = false;
    queue->inSearchIndex([&](QMSearchIndex* index) { holds = index && index->holdsTransaction(); });
    return holds;
}

} // namespace

// The first page opens a transaction on the current index and later pages write into it. If it
// cannot be begun, held.queue stays null, this page is written without one and the next page tries
// again.
void QMSearchMaintainer::State::replayPageInContext(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    if (!held.queue && !held.refused) {
        if (std::shared_ptr<QMSearchIndexQueue> queue = currentSearchQueue()) {
            bool begun = false;
            queue->inSearchIndex([&](QMSearchIndex* index) { begun = index && index->beginHeldTransaction(); });
            if (begun)
                held.queue = std::move(queue);
        }
    }
    updateInContext(kind, modified, deleted);
    if (!held.queue)
        return;
    // A failed batch rolled the transaction back; a rebuild replaced the
    // index, whose new file holds no transaction of this pass.
    if (held.queue != currentSearchQueue() || !indexHoldsTransaction(held.queue)) {
        // Set before the rewrite, whose reset of held carries the flag over, so later pages do not
        // open another held transaction.
        held.refused = true;
        rewriteHeldWrites();
        return;
    }
    // Pages one to four leave the transaction open; the fifth commits it and the count restarts at
    // 0.
    if (++held.pages >= kSearchPagesPerHeldCommit)
        commitHeldWrites();
}

// Remembers what went into the open transaction, so that rewriteHeldWrites() can write it again if
// those rows are lost. An object changed on two pages is kept once.
void QMSearchMaintainer::State::noteHeldWrites(QMSearchKind kind, const ObjectIDs& modified, const Values& deleted)
{
    if (!held.queue)
        return;
    QMSearchKindChanges& written = held.written[size_t(kind)];
    written.modified.unite(modified);
    written.deleted.unite(deleted);
}

// Also needed after the last page: of seven pages, the fifth commits and the last two stay
// uncommitted until this runs. Does nothing when no transaction is held.
void QMSearchMaintainer::State::commitHeldWrites()
{
    if (!held.queue)
        return;
    QMStatus committed;
    held.queue->inSearchIndex([&](QMSearchIndex* index) {
        if (index)
            committed = index->commitHeldTransaction();
    });
    if (!committed.ok()) {
        QMLogWarn("Failed to commit the search index's rows of several pages - %@", committed.error().description());
        held.refused = true;
        rewriteHeldWrites();
        return;
    }
    held = HeldWrites { {}, 0, {}, held.refused };
}

void QMSearchMaintainer::State::rewriteHeldWrites()
{
    // Taken out and held reset before writing again: with held.queue null, noteHeldWrites()
    // records nothing during the loop.
    std::array<QMSearchKindChanges, 5> written = std::move(held.written);
    held = HeldWrites { {}, 0, {}, held.refused };
    for (size_t kind = 0; kind < written.size(); ++kind) {
        if (!written[kind].isEmpty())
            updateInContext(QMSearchKind(kind), written[kind].modified, written[kind].deleted);
    }
}
