#pragma once
// The handler factory: the handler object for an intent, built around the
// process's data model. Store-bound handlers get a private-queue context of
// their own (never shared between handlers); the entry-creating ones a
// journal resolver over it as well.
//
// Every one of the twelve intents has its handler; a class that is not an
// intent of this framework gets none, and so does a store-bound intent
// without a data model. The four that need no store (the daily prompt's
// two, show day, show today) are made without one.

#include "qmintents_export.h"
#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMIntentHandling.h"

#include <memory>

class QMDataModel;

class QMINTENTS_EXPORT IntentHandler {
public:
    IntentHandler() = delete;

    static std::shared_ptr<QMIntentHandlerObject> handlerFor(
        const QMIntent& intent, const std::shared_ptr<QMDataModel>& dataModel);
};
