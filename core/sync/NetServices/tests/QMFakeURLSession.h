/*
 * Stands in for the network behind a URL session, so a test decides when each task ends and how.
 * Tasks are created suspended on the list of known tasks, and resuming one also puts it on the
 * started list, which the test reads to pick a task to answer. Answering, failing and cancelling
 * all mark the task completed at once and then queue the delegate callbacks, so a test must let
 * the operation queue run before it looks for their effects. Sessions have to be owned by a
 * shared_ptr, because tasks and queued callbacks hold them weakly.
 */
#pragma once
// A URL session whose tasks finish when the test says so. Resumed tasks are
// listed in start order; finishing one delivers the response, its bytes and
// the completion on the session's delegate queue, as the real session does.
// Cancelling delivers a cancelled-error completion.

#include "core/sync/NetServices/Sessions/QMURLSession.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <vector>

namespace netservices_test {

class FakeURLSession : public QMURLSession {
public:
    FakeURLSession(const QMURLSessionConfiguration& configuration, std::weak_ptr<QMURLSessionDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> queue, std::vector<QMURLSessionTaskPtr> leftoverTasks = {})
        : QMURLSession(configuration)
        , m_delegate(std::move(delegate))
        , m_queue(std::move(queue))
        , m_tasks(std::move(leftoverTasks))
    {
    }

    // A factory that records each session it makes into `made`.
    static Factory factory(
        std::vector<std::shared_ptr<FakeURLSession>>* made, std::vector<QMURLSessionTaskPtr> leftovers = {})
    {
        // The factory keeps the raw `made` pointer, so that vector must outlive it. The leftovers
        // are copied as pointers: two sessions from one factory share the same task objects.
        return [made, leftovers](const QMURLSessionConfiguration& configuration,
                   std::weak_ptr<QMURLSessionDelegate> delegate,
                   std::shared_ptr<platform::OperationQueue> queue) -> std::shared_ptr<QMURLSession> {
            auto session
                = std::make_shared<FakeURLSession>(configuration, std::move(delegate), std::move(queue), leftovers);
            // This waits until the shared_ptr exists, since a constructor cannot hand out a
            // reference to its own owner. Leftovers then point at the newest session.
            for (const auto& task : leftovers)
                task->setSession(session);
            made->push_back(session);
            return session;
        };
    }

    QMURLSessionTaskPtr dataTask(const QMHTTPRequest& request) override
    {
        return add(QMURLSessionTask::Kind::data, request, {});
    }
    QMResult<QMURLSessionTaskPtr> uploadTask(const QMHTTPRequest& request, const QString& filePath) override
    {
        // The file is checked when the task is created, and a missing one returns an error without
        // adding a task or using up an identifier.
        if (!QFile::exists(filePath))
            return QMError(QMCocoaErrorDomain, QMFileReadNoSuchFileError);
        return add(QMURLSessionTask::Kind::upload, request, filePath);
    }
    QMURLSessionTaskPtr downloadTask(const QMHTTPRequest& request) override
    {
        return add(QMURLSessionTask::Kind::download, request, {});
    }
    std::vector<QMURLSessionTaskPtr> allTasks() override
    {
        std::lock_guard lock(m_mutex);
        std::vector<QMURLSessionTaskPtr> open;
        for (const auto& task : m_tasks)
            if (task->state() != QMURLSessionTask::State::completed)
                open.push_back(task);
        return open;
    }
    // Open tasks are left alone here, so a test can still answer them after invalidation.
    void finishTasksAndInvalidate() override { invalidated = true; }
    void invalidateAndCancel() override
    {
        invalidated = true;
        // allTasks() returns a copy and has released the mutex by the time the first task is
        // cancelled, so the loop doesn't walk the live list.
        for (const auto& task : allTasks())
            task->cancel();
    }

    void resumeTask(const QMURLSessionTaskPtr& task) override
    {
        std::lock_guard lock(m_mutex);
        // Resuming a running or completed task changes nothing.
        if (task->state() != QMURLSessionTask::State::suspended)
            return;
        task->setState(QMURLSessionTask::State::running);
        // A task that is suspended and resumed again keeps its first place: starting A, then B,
        // then A again still lists A, B.
        if (std::find(m_started.begin(), m_started.end(), task) == m_started.end())
            m_started.push_back(task);
    }
    void suspendTask(const QMURLSessionTaskPtr& task) override
    {
        if (task->state() == QMURLSessionTask::State::running)
            task->setState(QMURLSessionTask::State::suspended);
    }
    void cancelTask(const QMURLSessionTaskPtr& task) override
    {
        // A second cancel, or one after an answer, must not queue another completion.
        if (task->state() == QMURLSessionTask::State::completed)
            return;
        QMError error(QMURLErrorDomain, QMURLErrorCancelled,
            { { QMURLErrorFailingURLStringKey, task->originalRequest().url.toString() } });
        // The state changes before the callback is queued, so allTasks() stops listing the task
        // even while its completion is waiting.
        task->setState(QMURLSessionTask::State::completed);
        deliver(task, std::nullopt, {}, error);
    }

    // Finishes a task with a status and body, or with a transport error.
    void respond(const QMURLSessionTaskPtr& task, int status, const QByteArray& body = {})
    {
        // The state isn't checked here, so the caller must pick a task that is still open; every
        // call queues one more completion.
        QMHTTPResponse response;
        response.statusCode = status;
        task->setState(QMURLSessionTask::State::completed);
        deliver(task, response, body, std::nullopt);
    }
    void fail(const QMURLSessionTaskPtr& task, const QMError& error)
    {
        task->setState(QMURLSessionTask::State::completed);
        deliver(task, std::nullopt, {}, error);
    }

    std::vector<QMURLSessionTaskPtr> started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<QMURLSessionTaskPtr> running()
    {
        // The lock is taken inside started() and not here, because the mutex isn't recursive.
        std::vector<QMURLSessionTaskPtr> result;
        for (const auto& task : started())
            if (task->state() == QMURLSessionTask::State::running)
                result.push_back(task);
        return result;
    }
    bool invalidated = false;

private:
    QMURLSessionTaskPtr add(QMURLSessionTask::Kind kind, const QMHTTPRequest& request, const QString& path)
    {
        std::lock_guard lock(m_mutex);
        auto task = std::make_shared<QMURLSessionTask>(++m_nextIdentifier, kind, request, path);
        task->setSession(weak_from_this());
        m_tasks.push_back(task);
        return task;
    }

    void deliver(const QMURLSessionTaskPtr& task, std::optional<QMHTTPResponse> response, QByteArray body,
        std::optional<QMError> error)
    {
        std::weak_ptr<QMURLSession> weakSelf = weak_from_this();
        // Weak references keep a queued callback from prolonging the life of the session or its
        // delegate. If either is gone when the operation runs, the callbacks are dropped.
        m_queue->addOperation([weakSelf, delegate = m_delegate, task, response, body, error] {
            auto self = weakSelf.lock();
            auto strong = delegate.lock();
            if (!self || !strong)
                return;
            // The response goes onto the task first, because a delegate may read it from there in
            // either callback.
            if (response)
                task->setResponse(*response);
            // An empty body gives no data callback, only the completion.
            if (!body.isEmpty())
                strong->sessionTaskDidReceiveData(*self, task, body);
            strong->sessionTaskDidComplete(*self, task, error);
        });
    }

    std::weak_ptr<QMURLSessionDelegate> m_delegate;
    std::shared_ptr<platform::OperationQueue> m_queue;
    // Guards both task lists and the identifier counter.
    std::mutex m_mutex;
    std::vector<QMURLSessionTaskPtr> m_tasks;
    std::vector<QMURLSessionTaskPtr> m_started;
    quint64 m_nextIdentifier = 0;
};

} // namespace netservices_test
