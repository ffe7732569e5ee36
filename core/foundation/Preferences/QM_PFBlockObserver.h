#pragma once
// The handle of one property observation of a preferences object. The
// preferences object holds it weakly: the observation lasts as long as the
// caller keeps the handle (std::shared_ptr) alive.

#include <QString>

#include <functional>

class QMPrefsAbstract;

namespace platform {
class OperationQueue;
}

class QM_PFBlockObserver {
public:
    // Called with the preferences object that changed and the property's
    // selector (its name).
    using Block = std::function<void(QMPrefsAbstract* prefs, const QString& selector)>;

    QM_PFBlockObserver(Block block, platform::OperationQueue* queue, QString propertyName)
        : m_block(std::move(block))
        , m_queue(queue)
        , m_propertyName(std::move(propertyName))
    {
    }

    const Block& block() const { return m_block; }
    // Where the block runs; nullptr: synchronously on the writing thread.
    platform::OperationQueue* queue() const { return m_queue; }
    const QString& propertyName() const { return m_propertyName; }

private:
    const Block m_block;
    platform::OperationQueue* const m_queue;
    const QString m_propertyName;
};
