#pragma once
// The process's background work on the store and its one end. Work that
// runs on threads of its own (the store's preparation with its migrations
// and post-open steps, the clean-up after it) keeps a hold until it has
// returned; work queued on the data model's services is joined by the data
// model's end. Before a program exits, its composition root ends the store
// work (QMXEndStoreWork): work under way stops at its next step, leaving
// what it did consistent and the rest to the next start, work not begun
// does not begin, and the end waits until every hold is let go, so none of
// it still runs while exit destroys the statics it reads.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <chrono>
#include <memory>

class QMCOREMODEL_EXPORT QMStoreWork {
public:
    // Kept by a piece of work until it has returned (captured in its
    // blocks; copies share one hold). Also taken while an end runs, which
    // then waits for it too: work checks ending() before it begins.
    class Hold {
    public:
        Hold() = default;

    private:
        friend class QMStoreWork;
        std::shared_ptr<void> m_token;
    };

    static Hold hold();
    // True while an end runs: work does not begin, and work under way stops
    // at its next step. Any thread.
    static bool ending();
    // What work refused or stopped by an end answers: QMCocoaErrorDomain /
    // QMUserCancelledError.
    static QMError endedError();
    static bool isEndedError(const QMError& error);

    // From now on ending() is true. Any thread.
    static void beginEnd();
    // Waits until every hold is let go, running the main queue's blocks
    // meanwhile (the work may wait for them). False, and logged, when
    // `timeout` passed first. Main thread (or a thread the work never waits
    // for).
    static bool waitForHolds(std::chrono::milliseconds timeout);
    // ending() is false again: work may begin (a test's next composition).
    static void finishEnd();

    // Holds not yet let go. Any thread.
    static int heldCount();
};
