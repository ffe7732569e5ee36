#include "QMIntents/IntentHandler.h"

#include "QMIntents/CreateEntryIntentHandler.h"

#include "QMCore/DataModel/QMDataModel.h"

std::shared_ptr<QMIntentHandlerObject> IntentHandler::handlerFor(const QMIntent& intent,
                                                                 const std::shared_ptr<QMDataModel>& dataModel)
{
    if (!dataModel)
        return nullptr;
    if (dynamic_cast<const CreateEntryIntent*>(&intent)) {
        auto context = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        return std::make_shared<CreateEntryIntentHandler>(dataModel, std::move(context));
    }
    return nullptr;
}
