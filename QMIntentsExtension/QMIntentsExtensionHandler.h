#pragma once
// The extension's principal class: prepares the shared store once (without
// creating or migrating it) and hands each intent to the framework's
// handler factory. Thread-safe: concurrent first requests share one
// preparation.

#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMIntentHandling.h"

#include <memory>

class QMDataModel;

class QMIntentsExtensionHandler {
public:
    QMIntentsExtensionHandler() = delete;

    // The process's data model, prepared on first use; null while the store
    // cannot be opened (tried again on the next call).
    static std::shared_ptr<QMDataModel> dataModel();
    // The factory's handler for the intent; none without a store or for an
    // intent without a handler.
    static std::shared_ptr<QMIntentHandlerObject> handlerFor(const QMIntent& intent);
};
