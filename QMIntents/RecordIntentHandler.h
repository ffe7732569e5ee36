#pragma once
// The record shortcut: the recording needs the main application, so the
// handler only resolves its parameters (the default journal when none is
// given) and answers continue-in-app; the application gets the activity
// "RecordIntent" and starts the recorder for a new entry.

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT RecordIntentHandler : public StoreBoundIntentHandler, public RecordIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const RecordIntent& intent, QMCompletion<RecordIntentResponse> completion) override;
    void resolveMedia(const RecordIntent& intent, QMCompletion<MediaTypeResolutionResult> completion) override;
    void resolveJournal(const RecordIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion) override;
    void resolveTags(const RecordIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion) override;
    void provideJournalOptionsCollection(
        const RecordIntent& intent, QMCollectionCompletion<QMJournalIntent> completion) override;
    void provideJournalOptions(const RecordIntent& intent, QMOptionsCompletion<QMJournalIntent> completion);

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_recordAudioIntent");
};
