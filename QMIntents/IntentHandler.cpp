// The handler factory: which handler each intent gets, with its own private-queue context and
// journal resolver.
#include "QMIntents/IntentHandler.h"

#include "QMIntents/AppendToEntryIntentHandler.h"
#include "QMIntents/CreateEntryIntentHandler.h"
#include "QMIntents/CreateTemplateEntryIntentHandler.h"
#include "QMIntents/DailyPromptIntentHandlers.h"
#include "QMIntents/EditEntryIntentHandler.h"
#include "QMIntents/FindEntriesIntentHandler.h"
#include "QMIntents/OpenQuillmarkToNewEntryIntentHandler.h"
#include "QMIntents/RecordIntentHandler.h"
#include "QMIntents/ShowIntentHandlers.h"

#include "core/services/DataModel/QMDataModel.h"

namespace {

template <typename Intent> bool is(const QMIntent& intent)
{
    return dynamic_cast<const Intent*>(&intent) != nullptr;
}

} // namespace

std::shared_ptr<QMIntentHandlerObject> IntentHandler::handlerFor(
    const QMIntent& intent, const std::shared_ptr<QMDataModel>& dataModel)
{
    // A store-bound handler gets a private-queue context of its own.
    const auto storeBound = [&dataModel]<typename Handler>() -> std::shared_ptr<QMIntentHandlerObject> {
        if (!dataModel)
            return nullptr;
        return std::make_shared<Handler>(dataModel,
            dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
    };
    if (is<CreateEntryIntent>(intent))
        return storeBound.operator()<CreateEntryIntentHandler>();
    if (is<CreateTemplateEntryIntent>(intent))
        return storeBound.operator()<CreateTemplateEntryIntentHandler>();
    if (is<FindEntriesIntent>(intent))
        return storeBound.operator()<FindEntriesIntentHandler>();
    if (is<AppendToEntryIntent>(intent))
        return storeBound.operator()<AppendToEntryIntentHandler>();
    if (is<ShowEntriesIntent>(intent))
        return storeBound.operator()<ShowEntriesIntentHandler>();
    if (is<EditEntryIntent>(intent))
        return storeBound.operator()<EditEntryIntentHandler>();
    if (is<OpenQuillmarkToNewEntryIntent>(intent))
        return storeBound.operator()<OpenQuillmarkToNewEntryIntentHandler>();
    if (is<GetDailyPromptIntent>(intent))
        return std::make_shared<GetDailyPromptIntentHandler>();
    if (is<ShowTodayIntent>(intent))
        return std::make_shared<ShowTodayIntentHandler>();
    if (is<ShowDayIntent>(intent))
        return std::make_shared<ShowDayIntentHandler>();
    if (is<RecordIntent>(intent))
        return storeBound.operator()<RecordIntentHandler>();
    if (is<AnswerDailyPromptIntent>(intent))
        return std::make_shared<AnswerDailyPromptIntentHandler>();
    return nullptr;
}
