// The stack controller: adding blocks as operations, each running whichever block is newest when it
// starts.
#include "core/foundation/Scheduling/QMStackController.h"

QMStackController::QMStackController(Passkey, std::shared_ptr<platform::OperationQueue> queue)
    : m_queue(std::move(queue))
{
}

std::shared_ptr<QMStackController> QMStackController::create(std::shared_ptr<platform::OperationQueue> queue)
{
    return std::make_shared<QMStackController>(Passkey {}, std::move(queue));
}

void QMStackController::addBlock(Block block)
{
    m_stack.access([&](std::vector<Block>& stack) { stack.push_back(std::move(block)); });
    m_queue->addOperation([self = shared_from_this()] { self->runNextBlock(); });
}

void QMStackController::runNextBlock()
{
    // Popped under the lock, called outside it: a block may add more blocks.
    Block next = m_stack.access([](std::vector<Block>& stack) {
        if (stack.empty())
            return Block {};
        Block top = std::move(stack.back());
        stack.pop_back();
        return top;
    });
    if (next)
        next();
}
