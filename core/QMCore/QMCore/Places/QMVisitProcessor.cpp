#include "QMCore/Places/QMVisitProcessor.h"

platform::OperationQueue& QMVisitProcessor::operationQueue()
{
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QMVisitProcessor"));
        made->setMaxConcurrentOperationCount(1);
        made->setQualityOfService(platform::QualityOfService::Utility);
        return made;
    }();
    return *queue;
}
