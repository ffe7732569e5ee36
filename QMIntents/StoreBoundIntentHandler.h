#pragma once
// What a handler that works on the store holds: the process's data model
// and a private-queue context of its own, made by the factory and never
// shared with another handler.

#include "qmintents_export.h"
#include "QMIntents/QMIntentHandling.h"

#include "core/model/Store/QMManagedObjectContext.h"

#include <memory>

class QMDataModel;

class QMINTENTS_TESTING_EXPORT StoreBoundIntentHandler : public QMIntentHandlerObject {
public:
    StoreBoundIntentHandler(std::shared_ptr<QMDataModel> dataModel, std::unique_ptr<QMManagedObjectContext> context)
        : m_dataModel(std::move(dataModel))
        , m_context(std::move(context))
    {
    }

    const std::shared_ptr<QMDataModel>& dataModel() const { return m_dataModel; }
    QMManagedObjectContext& context() const { return *m_context; }

protected:
    // Shared, so work that outlives a call (a save on the main queue) can hold it.
    const std::shared_ptr<QMManagedObjectContext>& sharedContext() const { return m_context; }

private:
    std::shared_ptr<QMDataModel> m_dataModel;
    std::shared_ptr<QMManagedObjectContext> m_context;
};
