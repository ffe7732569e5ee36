#pragma once
// Processing of recorded visits.

#include "platform/dispatch/OperationQueue.h"

class QMVisitProcessor {
public:
    // The process-wide queue of visit processing: one operation at a time,
    // utility quality of service.
    static platform::OperationQueue& operationQueue();
};
