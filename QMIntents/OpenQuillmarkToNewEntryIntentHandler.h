#pragma once
// The open-to-new-entry shortcut: continue-in-app when the chosen journal
// exists in the store (found by identifier, so a renamed one counts),
// failure otherwise; the application gets the activity
// "OpenQuillmarkToNewEntryIntent".

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT OpenQuillmarkToNewEntryIntentHandler : public StoreBoundIntentHandler,
                                                                      public OpenQuillmarkToNewEntryIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const OpenQuillmarkToNewEntryIntent& intent,
        QMCompletion<OpenQuillmarkToNewEntryIntentResponse> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_openToNewEntryIntent");
};
