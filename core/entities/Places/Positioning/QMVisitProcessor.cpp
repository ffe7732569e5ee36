// The visit processor: its operation queue and the record queue through which reported stays become
// stored visits.
#include "core/entities/Places/Positioning/QMVisitProcessor.h"

QMVisitProcessor::QMVisitProcessor(platform::ManagedObjectContext& context)
    : m_context(context)
{
}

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

platform::OperationQueue& QMVisitProcessor::recordQueue()
{
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QMVisitProcessor records"));
        made->setMaxConcurrentOperationCount(5);
        return made;
    }();
    return *queue;
}
