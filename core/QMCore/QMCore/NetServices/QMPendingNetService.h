#pragma once
// A registered net service whose work arrives with a later step: it keeps
// its place in the start order, and start, stop and reset complete at once
// on the caller's thread.

#include "QMCore/NetServices/QMNetServicesRegister.h"

#include <memory>

class QMPendingNetService : public QMNetService, public std::enable_shared_from_this<QMPendingNetService> {
public:
    void start(const QMWebSession&, Completion completion) override { complete(completion); }
    void stop(Completion completion) override { complete(completion); }
    void reset(Completion completion) override { complete(completion); }

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    static void complete(const Completion& completion)
    {
        if (completion)
            completion();
    }
};
