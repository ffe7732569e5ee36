#pragma once
// Runs blocks on an operation queue, the most recently added waiting block
// first. Every addBlock() adds one operation; each operation runs whichever
// block is on top of the stack when it starts (or nothing, when the stack has
// been emptied meanwhile).
//
// Create with create(); a pending operation holds the controller.

#include "qmcorefoundation_export.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/dispatch/OperationQueue.h"

#include <functional>
#include <memory>
#include <vector>

class QMCOREFOUNDATION_EXPORT QMStackController : public std::enable_shared_from_this<QMStackController> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Block = std::function<void()>;

    QMStackController(Passkey, std::shared_ptr<platform::OperationQueue> queue);
    QMStackController(const QMStackController&) = delete;
    QMStackController& operator=(const QMStackController&) = delete;

    static std::shared_ptr<QMStackController> create(std::shared_ptr<platform::OperationQueue> queue);

    void addBlock(Block block);
    // Takes the top block off the stack and calls it on the calling thread;
    // does nothing on an empty stack.
    void runNextBlock();

    const std::shared_ptr<platform::OperationQueue>& queue() const { return m_queue; }

private:
    const std::shared_ptr<platform::OperationQueue> m_queue;
    // The top of the stack is the end of the list.
    Threadsafe<std::vector<Block>> m_stack { std::vector<Block> {} };
};
