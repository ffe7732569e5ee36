#pragma once
// The find-entries shortcut: the entries with any of the given tags, in the
// given journal and on the given day (each condition only when given; a
// journal or day that names nothing is dropped), newest first, at most the
// given number (0: all). It reads only: tags made for unknown names stay in
// the handler's context, which is never saved.

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"

class QMINTENTS_TESTING_EXPORT FindEntriesIntentHandler : public StoreBoundIntentHandler,
                                                          public FindEntriesIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const FindEntriesIntent& intent, QMCompletion<FindEntriesIntentResponse> completion) override;
    void resolveJournal(
        const FindEntriesIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion) override;
    void resolveDate(
        const FindEntriesIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion) override;
    void resolveTags(
        const FindEntriesIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion) override;
    void resolveEntryLimit(
        const FindEntriesIntent& intent, QMCompletion<FindEntriesEntryLimitResolutionResult> completion) override;
    void provideJournalOptionsCollection(
        const FindEntriesIntent& intent, QMCollectionCompletion<QMJournalIntent> completion) override;
    void provideJournalOptions(const FindEntriesIntent& intent, QMOptionsCompletion<QMJournalIntent> completion);

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_findEntriesIntent");
    static constexpr qint64 maximumEntryLimit = 50;
};

// One success per text, unchanged and in order; none for an absent list.
QMINTENTS_TESTING_EXPORT QList<QMStringResolutionResult> QMResolvedTexts(const std::optional<QStringList>& texts);
