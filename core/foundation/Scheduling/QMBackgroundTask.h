#pragma once
// Marks a named piece of work as running, from beginBackgroundTask() until
// endTask(), in a process-wide registry that keeps the task alive meanwhile.
// Nothing expires and no extra running time is asked for: the registry only
// records what is under way.

#include "qmcorefoundation_export.h"
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMBackgroundTask : public std::enable_shared_from_this<QMBackgroundTask> {
public:
    using ExpiredBlock = std::function<void()>;

    // A task with a new identifier, no name and no expiry block, not
    // registered.
    QMBackgroundTask();
    // Ends the task.
    ~QMBackgroundTask();
    QMBackgroundTask(const QMBackgroundTask&) = delete;
    QMBackgroundTask& operator=(const QMBackgroundTask&) = delete;

    // A new task, registered. The expiry block is only kept with the task.
    static std::shared_ptr<QMBackgroundTask> beginBackgroundTask(
        std::optional<QString> name, ExpiredBlock expiredBlock);
    static std::shared_ptr<QMBackgroundTask> beginBackgroundTask(std::optional<QString> name);

    // Removes the task from the registry; nothing when it is not registered.
    void endTask();

    // The canonical upper-case UUID text made at creation.
    const QString& identifier() const { return m_identifier; }
    const std::optional<QString>& name() const { return m_name; }
    const ExpiredBlock& expiredBlock() const { return m_expiredBlock; }

    // The identifiers of the tasks registered now.
    static QStringList registeredTaskIdentifiers();

    bool operator==(const QMBackgroundTask& other) const { return m_identifier == other.m_identifier; }

private:
    const QString m_identifier;
    std::optional<QString> m_name;
    ExpiredBlock m_expiredBlock;
};

inline size_t qHash(const QMBackgroundTask& task, size_t seed = 0)
{
    return qHash(task.identifier(), seed);
}

template <> struct std::hash<QMBackgroundTask> {
    size_t operator()(const QMBackgroundTask& task) const noexcept { return qHash(task); }
};
