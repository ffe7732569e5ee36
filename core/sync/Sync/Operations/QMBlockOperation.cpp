// An operation that runs one stored block in its main(): its construction and factory.
#include "core/sync/Sync/Operations/QMBlockOperation.h"

QMBlockOperation::QMBlockOperation(std::function<void()> block)
    : m_block(std::move(block))
{
}

std::shared_ptr<QMBlockOperation> QMBlockOperation::create(std::function<void()> block)
{
    return std::make_shared<QMBlockOperation>(std::move(block));
}

void QMBlockOperation::main()
{
    if (m_block)
        m_block();
}
