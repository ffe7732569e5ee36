// The content queue of a PDF context: enqueueing, the runner, the probe pass
// against the page limits, and executing, failing, finishing and dropping
// items. Every runner pass, probe decision and item execution is a block of
// its own on the main queue.

#include "core/services/PDFContext/QMPDFContext.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>

using platform::DispatchQueue;

// The completion also runs for an item that is dropped before its turn, with the error that
// emptied the queue.
void QMPDFContext::appendContent(QMPDFContentRef content, Completion completion)
{
    enqueue(std::move(content), false, std::move(completion));
}

// Adds the item under the context's present style and wakes the runner if it is idle. Later
// changes to m_style do not reach items already queued.
void QMPDFContext::enqueue(QMPDFContentRef content, bool atFront, Completion completion)
{
    // The queue and the progress counts have no lock, so a call from another thread is repeated as
    // a block on the main queue. The item is then not yet queued when that call returns.
    if (!DispatchQueue::isMainThread()) {
        DispatchQueue::main().async(
            [self = shared_from_this(), content = std::move(content), atFront, completion = std::move(completion)] {
                self->enqueue(content, atFront, completion);
            });
        return;
    }
    // A credit stands for a unit the total already contains, so it is used up before the total
    // grows. With a credit of 2, the first two items leave the total alone and the third adds 1.
    if (m_progressTotalUnitCountCredit < 1) {
        const std::shared_ptr<QMPDFProgress> current = progress();
        current->setTotalUnitCount(current->totalUnitCount() + 1);
    } else {
        m_progressTotalUnitCountCredit -= 1;
    }
    const std::size_t waiting = m_state.queuedContent.size();
    // The runner's own step goes in as the completion and the caller's as completionOriginal. This
    // lets a probe replace the first and clear the second without touching the real item.
    QMPDFQueuedContent queued(
        std::move(content), m_style,
        [](const QMPDFQueuedContent& item, QMPDFContext& context, const std::optional<Error>& error) {
            context.queuedContentFinished(item, error);
        },
        std::move(completion));
    if (atFront)
        m_state.queuedContent.insert(m_state.queuedContent.begin(), std::move(queued));
    else
        m_state.queuedContent.push_back(std::move(queued));
    // While an item executes, new content only waits, and queuedContentFinished gets to it later.
    // Starting the runner here as well would put two passes on the same queue.
    if (waiting == 0 && !m_state.currentlyExecutingContent)
        executeNextQueuedContent();
}

// Schedules one pass and returns, so finishing an item never recurses into drawing the next. The
// executing flag stays raised between items and falls here only once the queue is empty.
void QMPDFContext::executeNextQueuedContent()
{
    if (m_state.queuedContent.empty()) {
        debugLog(QStringLiteral("No content left in queue, setting currentlyExecutingContent to false."));
        m_state.currentlyExecutingContent = false;
        return;
    }
    if (!m_state.currentlyExecutingContent) {
        debugLog(QStringLiteral("Setting currentlyExecutingContent to true."));
        m_state.currentlyExecutingContent = true;
    }
    debugLog(QStringLiteral("Executing next queued content item, current top item is (%1).")
                 .arg(m_state.queuedContent.front().id().toString(QUuid::WithoutBraces)));
    DispatchQueue::main().async([self = shared_from_this()] { self->runTopQueuedContent(); });
}

// A limit of 5 is reached on page 6, or on page 5 when no position is left there, because further
// content would then open page 6. Page 5 with a position still has room.
bool QMPDFContext::reachedLimit(const std::optional<int>& limit) const
{
    return limit && (m_state.pageNum > *limit || (m_state.pageNum == *limit && !m_state.realPageY));
}

void QMPDFContext::runTopQueuedContent()
{
    // The queue may have been emptied between the scheduling of this block and its run.
    if (m_state.queuedContent.empty())
        return;
    // A copy, because execute erases the element from the queue while still using the item.
    const QMPDFQueuedContent top = m_state.queuedContent.front();
    if (reachedLimit(m_style.limits.hardMaxPage)) {
        failAllQueuedContent(Error::limitsReached());
        return;
    }
    debugLog(QStringLiteral("Running secondary-context for queued-content-id (%1) to find out how many pages queued "
                            "content is.")
                 .arg(top.id().toString(QUuid::WithoutBraces)));
    // Without a hard limit there is nothing to measure against. The renderIntoContext test keeps a
    // probe from starting probes of its own.
    if (m_style.limits.hardMaxPage && m_style.limits.useProbe && m_state.renderIntoContext) {
        std::shared_ptr<QMPDFContext> probe;
        if (!createProbe(*this, &probe).ok()) {
            debugLog(QStringLiteral("Could not allocate sub-context to check if next content item would go over "
                                    "limits."));
            execute(top);
            return;
        }
        debugLog(QStringLiteral("Probing."));
        continueProbe(probe, 0, std::nullopt, std::nullopt);
        return;
    }
    execute(top);
}

// Builds a context that writes nowhere but stands at the same page, position and queue as the real
// one. The queue is a copy, so items run in the probe stay queued in the real context.
QMPDFStatus QMPDFContext::createProbe(QMPDFContext& real, std::shared_ptr<QMPDFContext>* probe)
{
    auto made = std::shared_ptr<QMPDFContext>(new QMPDFContext(PrivateKey {}, real.m_view, false));
    made->m_state.renderIntoContext = false;
    made->m_pdfOutput = QMPDFDataConsumer::discarding();
    QMPDFStatus status = made->makePDFContext();
    // The real context has a page open, so the probe needs one too before it takes over a position
    // on it.
    if (status.ok() && real.m_state.realPageY)
        status = made->beginPage();
    if (!status.ok())
        return status;
    // Overwrites whatever opening the document and page did to the probe's state, so both switches
    // must be set again afterwards. The copied executing flag is raised, so content queued during
    // a probe waits for continueProbe instead of waking a runner.
    made->m_state = real.m_state;
    made->m_state.renderIntoContext = false;
    made->m_state.log = false;
    *probe = std::move(made);
    return {};
}

// Runs on the real context, once to start and then after each probed item. It either probes one
// item further, executes the real front item or drops the whole queue. The argument tested counts
// the probed items, including the one just finished.
void QMPDFContext::continueProbe(const std::shared_ptr<QMPDFContext>& probe, int tested,
    const std::optional<QMPDFQueuedContent>& finished, const std::optional<Error>& result)
{
    const auto probeNext = [&] {
        if (probe->m_state.queuedContent.empty()) {
            debugLog(QStringLiteral("We have no probe content left, just executing the next one for real..."));
            runForReal();
            return;
        }
        const int counter = tested + 1;
        debugLog(QStringLiteral("Probing next entry (%1)....").arg(m_state.entryNum + counter));
        QMPDFQueuedContent item = probe->m_state.queuedContent.front();
        std::weak_ptr<QMPDFContext> weakReal = weak_from_this();
        // Replacing both completions keeps a probed item from counting as progress or reaching the
        // caller. The real context is held weakly, so a probe does not keep it alive; once it is
        // gone, probing ends.
        item.completion = [weakReal, probe, counter](
                              const QMPDFQueuedContent& done, QMPDFContext&, const std::optional<Error>& error) {
            // Each decision is a main-queue block of its own.
            DispatchQueue::main().async([weakReal, probe, counter, done, error] {
                if (const std::shared_ptr<QMPDFContext> real = weakReal.lock())
                    real->continueProbe(probe, counter, done, error);
            });
        };
        item.completionOriginal = nullptr;
        probe->execute(item);
    };

    if (!finished) {
        probeNext();
        return;
    }

    const Limits& limits = finished->style.limits;
    const QMPDFContextState& probed = probe->m_state;
    const auto probeReached = [&](const std::optional<int>& limit) {
        return limit && (probed.pageNum > *limit || (probed.pageNum == *limit && !probed.realPageY));
    };
    // An item that gave up because of the limits counts as over the hard limit, wherever the
    // probe's page stands. Other errors are ignored here, since the real run will report them.
    const bool failedAtLimits
        = result && (result->kind() == Error::Kind::limitsReached || result->kind() == Error::Kind::limitsBreached);
    const bool probeHard = probeReached(limits.hardMaxPage) || failedAtLimits;
    const bool reachedSoftLimit = probeReached(limits.softMaxPage);
    const bool realSoft = reachedLimit(m_style.limits.softMaxPage);

    // Between the limits, the outcome depends on whether everything still queued fits below the
    // hard one, so probing goes on until the queue ends or the hard limit is hit.
    if (reachedSoftLimit && !probeHard) {
        const bool queueEmpty = probed.queuedContent.empty();
        if (queueEmpty || m_state.ignoreSoftLimit) {
            // Everything left fits, so later passes need not probe to the end again; the flag
            // stays set in the real state.
            if (queueEmpty)
                m_state.ignoreSoftLimit = true;
            debugLog(QStringLiteral("We are currently ignoring soft-limit - real context - reachedSoftLimit (%1).")
                         .arg(reachedSoftLimit ? QStringLiteral("true") : QStringLiteral("false")));
            runForReal();
            return;
        }
        probeNext();
        return;
    }
    if (probeHard) {
        if (m_state.pageNum < 1) {
            debugLog(QStringLiteral("We have not even started first page yet, so we will execute content anyway [no "
                                    "sense making a blank-book, render as much as we can]."));
            runForReal();
            return;
        }
        // With soft limit 10 and hard limit 12, let the real context be on page 9, item A end on
        // page 11 and item B on page 13. The hard limit is hit at tested 2 and page 9 is below the
        // soft limit, so A runs. In the next pass the real context is on page 11 and B is dropped.
        if (realSoft || tested < 2) {
            debugLog(QStringLiteral("We will stop here due to limits - probe reached hard-limit and real context has "
                                    "reached soft-limit (%1) and/or numberOfQueuedItemsTested (%2) <= 1.")
                         .arg(realSoft ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(tested));
            failAllQueuedContent(Error::limitsReached());
            return;
        }
        debugLog(QStringLiteral("Probe reached hard-limit but real context has not reached soft-limit yet. We probed "
                                "at least two queued items before running into hard-limit, so we can fit next queued "
                                "item (want to reach/max out soft-limit if possible)."));
        runForReal();
        return;
    }
    debugLog(QStringLiteral("Probe did not reach soft-limit, executing for real now."));
    runForReal();
}

// Executes the front of the real queue, which is the first item probed, not the last. If the queue
// was emptied during the probe, the runner is called just to lower the flag.
void QMPDFContext::runForReal()
{
    if (m_state.queuedContent.empty()) {
        executeNextQueuedContent();
        return;
    }
    const QMPDFQueuedContent top = m_state.queuedContent.front();
    DispatchQueue::main().async([self = shared_from_this(), top] { self->execute(top); });
}

// Takes the item out of the queue and draws it with the context current. Every path after a
// successful pushContext must end in popContext.
void QMPDFContext::execute(const QMPDFQueuedContent& queued)
{
    std::vector<QMPDFQueuedContent>& queue = m_state.queuedContent;
    const auto position = [&] {
        return std::find_if(
            queue.begin(), queue.end(), [&](const QMPDFQueuedContent& item) { return item.id() == queued.id(); });
    };
    // Must be set before pushContext, which makes it the context's style.
    m_state.currentQueuedContentStyle = queued.style;
    const QMPDFStatus pushed = pushContext();
    if (!pushed.ok()) {
        // Out of the queue first, so that the runner does not meet the same
        // item again and report it a second time.
        if (const auto it = position(); it != queue.end())
            queue.erase(it);
        fail(queued, pushed.error());
        return;
    }
    const auto it = position();
    // The item was dropped after this block was scheduled, and its completion has already run, so
    // nothing is reported.
    if (it == queue.end()) {
        popContext();
        return;
    }
    // Erased before the customizer and the drawing, because both may queue content and so
    // invalidate the iterator.
    queue.erase(it);

    QMPDFQueuedContent item = queued;
    // The context is already current with the original item's style, and a replacement does not
    // change that. From here on the replacement's completion is the one that reports.
    if (item.style.contentCustomizer) {
        if (std::optional<QMPDFQueuedContent> replaced = item.style.contentCustomizer(item, *this))
            item = std::move(*replaced);
    }
    if (m_state.progress && m_state.progress->isCancelled()) {
        fail(item, Error::cancelled());
    } else {
        m_state.lastContent = item.content;
        if (item.content && item.content->isEntryContent())
            m_state.lastEntryContent = item.content;
        const QMPDFStatus drawn
            = item.content ? item.content->drawQueued(item, *this) : QMPDFStatus(Error::noContentToDraw());
        // Only failure is reported here. After a successful draw the completion is left to the
        // content, and the runner waits until it is called.
        if (!drawn.ok())
            fail(item, drawn.error());
    }
    popContext();
}

void QMPDFContext::fail(const QMPDFQueuedContent& queued, const Error& error)
{
    if (queued.completion)
        queued.completion(queued, *this, error);
}

// Failed items count as completed units too. The caller's completion runs while the executing flag
// is still raised, so content it appends joins the queue without waking a second runner, and a
// cancellation it makes is seen just below.
void QMPDFContext::queuedContentFinished(const QMPDFQueuedContent& queued, const std::optional<Error>& error)
{
    const std::shared_ptr<QMPDFProgress> current = progress();
    current->setCompletedUnitCount(current->completedUnitCount() + 1);
    if (queued.completionOriginal)
        queued.completionOriginal(error);
    if (current->isCancelled())
        failAllQueuedContent(Error::cancelled());
    else
        executeNextQueuedContent();
}

// Calls completionOriginal directly, because going through completion would count each item and
// schedule the runner again.
void QMPDFContext::failAllQueuedContent(const Error& error)
{
    m_state.currentlyExecutingContent = false;
    std::vector<QMPDFQueuedContent> dropped;
    // The queue is emptied before any completion runs, so one that appends content starts a fresh
    // run and does not alter the list being walked.
    dropped.swap(m_state.queuedContent);
    for (const QMPDFQueuedContent& item : dropped) {
        if (item.completionOriginal)
            item.completionOriginal(error);
    }
}
