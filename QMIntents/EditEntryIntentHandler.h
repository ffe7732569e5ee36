#pragma once
// The edit-entry shortcut: continue-in-app with the editing activity of the
// entry ("com.fernwright.quillmark.editingentry", {"entryID": uuid}); an
// entry the store does not hold leaves "entryID" out, and the application
// then only comes to the front.

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT EditEntryIntentHandler : public StoreBoundIntentHandler, public EditEntryIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const EditEntryIntent& intent, QMCompletion<EditEntryIntentResponse> completion) override;
    // Any entry object given resolves, without a look at the store.
    void resolveEntry(const EditEntryIntent& intent, QMCompletion<QMEntryIntentResolutionResult> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_editEntryIntent");
};
