#pragma once
// An operation that runs one stored block in its main(). The engine puts
// such operations on its queue for work that is no operation of its own.

#include "qmcoresync_export.h"
#include "platform/dispatch/Operation.h"

#include <functional>
#include <memory>

class QMCORESYNC_TESTING_EXPORT QMBlockOperation : public platform::Operation {
public:
    explicit QMBlockOperation(std::function<void()> block);
    QMBlockOperation() = delete;

    static std::shared_ptr<QMBlockOperation> create(std::function<void()> block);

protected:
    void main() override;

private:
    std::function<void()> m_block;
};
