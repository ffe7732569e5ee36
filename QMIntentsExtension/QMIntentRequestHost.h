#pragma once
// What the shortcut runner's framework does between a request and its
// handler: asks the handler to resolve each parameter, takes the resolved
// values, stops when a required value is missing, then lets the handler
// handle the intent and archives its answer.
//
// The answer (QMIntentArchive.h) is {"code", "userActivity", outputs…};
// a request the host cannot serve adds "unresolvedParameters" (the names
// whose resolution needs a value or was refused) with code failure (5).

#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMIntentHandling.h"

#include <QVariantMap>

#include <functional>
#include <memory>

using QMIntentAnswer = std::function<void(QVariantMap response)>;

// Runs the resolve steps and the handle step; `answer` is called exactly
// once, on the main queue or from within the call. A handler of another
// intent's protocol answers failure.
void QMRunIntentRequest(
    std::unique_ptr<QMIntent> intent, std::shared_ptr<QMIntentHandlerObject> handler, QMIntentAnswer answer);

// The answer without a handler: the code alone.
QVariantMap QMIntentAnswerWithCode(QMIntentResponseCode code);
