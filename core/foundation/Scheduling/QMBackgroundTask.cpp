// Named background tasks: beginning and ending them in the process-wide registry, and listing those
// under way.
#include "core/foundation/Scheduling/QMBackgroundTask.h"

#include "core/foundation/Support/Threadsafe.h"

#include <QUuid>

namespace {

using TaskRegistry = Threadsafe<QHash<QString, std::shared_ptr<QMBackgroundTask>>>;

TaskRegistry& taskRegistry()
{
    static TaskRegistry* tasks = new TaskRegistry({});
    return *tasks;
}

} // namespace

QMBackgroundTask::QMBackgroundTask()
    : m_identifier(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

QMBackgroundTask::~QMBackgroundTask()
{
    endTask();
}

std::shared_ptr<QMBackgroundTask> QMBackgroundTask::beginBackgroundTask(
    std::optional<QString> name, ExpiredBlock expiredBlock)
{
    auto task = std::make_shared<QMBackgroundTask>();
    task->m_expiredBlock = std::move(expiredBlock);
    task->m_name = std::move(name);
    // A replaced entry is released outside the lock.
    std::shared_ptr<QMBackgroundTask> replaced
        = taskRegistry().access([&](auto& tasks) { return std::exchange(tasks[task->identifier()], task); });
    return task;
}

std::shared_ptr<QMBackgroundTask> QMBackgroundTask::beginBackgroundTask(std::optional<QString> name)
{
    return beginBackgroundTask(std::move(name), {});
}

void QMBackgroundTask::endTask()
{
    // The registry's reference may be the last one: it is dropped after the
    // lock is released, because the task's destructor takes the lock again.
    std::shared_ptr<QMBackgroundTask> removed
        = taskRegistry().access([this](auto& tasks) { return tasks.take(m_identifier); });
}

QStringList QMBackgroundTask::registeredTaskIdentifiers()
{
    return taskRegistry().access([](auto& tasks) { return tasks.keys(); });
}
