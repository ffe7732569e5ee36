#pragma once
// The append-to-entry shortcut: the text (markdown) and the files added to
// every entry named, the text on a new line or joined to the last one, each
// file an attachment of each entry; all entries changed and saved together,
// or none when one of them cannot be found or the save fails.

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT AppendToEntryIntentHandler : public StoreBoundIntentHandler,
                                                            public AppendToEntryIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const AppendToEntryIntent& intent, QMCompletion<AppendToEntryIntentResponse> completion) override;
    void resolveEntries(
        const AppendToEntryIntent& intent, QMCompletion<QList<QMEntryIntentResolutionResult>> completion) override;
    void resolveContent(const AppendToEntryIntent& intent, QMCompletion<QMStringResolutionResult> completion) override;
    void resolveImages(const AppendToEntryIntent& intent,
        QMCompletion<QList<AppendToEntryImagesResolutionResult>> completion) override;
    void resolveNewParagraph(
        const AppendToEntryIntent& intent, QMCompletion<QMBooleanResolutionResult> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_appendToEntryIntent");
};
