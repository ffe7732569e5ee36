#pragma once
// The handler factory: the handler object for an intent, built around the
// process's data model. Store-bound handlers get a private-queue context of
// their own (never shared between handlers); the entry-creating ones a
// journal resolver over it as well.
//
// Handlers built so far: CreateEntryIntent. Every other intent class gets
// none until its handler exists, as does any class that is not an intent
// of this framework.

#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMIntentHandling.h"

#include <memory>

class QMDataModel;

class IntentHandler {
public:
    IntentHandler() = delete;

    static std::shared_ptr<QMIntentHandlerObject> handlerFor(const QMIntent& intent,
                                                             const std::shared_ptr<QMDataModel>& dataModel);
};
