#pragma once
// The create-entry shortcut: one new entry in the shared store with the
// intent's text (as markdown), images, journal, date, tags and place, the
// weather of that place, saved, announced to the other processes and
// answered with the entry; "show in app" answers continue-in-app with the
// viewing activity of the new entry.
//
// The order is fixed: body, images, journal, date, tags, place, so a given
// place decides the entry's final time zone even with a date given. A
// hidden or unknown journal falls back to the default journal. Tag names
// are trimmed; one of white space alone is left out. A save that
// fails (or cannot happen: no store) answers failure, without an entry,
// and announces nothing.
//
// handle() returns once the entry is built; the save and the answer follow
// on the main queue once the weather lookup (when there is a place) ended.

#include "qmintents_export.h"
#include "QMIntents/JournalResolver.h"
#include "QMIntents/StoreBoundIntentHandler.h"

#include <functional>
#include <memory>

class QMEntry;

class QMINTENTS_TESTING_EXPORT CreateEntryIntentHandler : public StoreBoundIntentHandler,
                                                          public CreateEntryIntentHandling {
public:
    // Looks up the weather of the entry's place and calls `done` exactly
    // once, from any thread, whatever the outcome.
    using WeatherFetch = std::function<void(QMEntry& entry, std::function<void()> done)>;

    CreateEntryIntentHandler(std::shared_ptr<QMDataModel> dataModel, std::unique_ptr<QMManagedObjectContext> context);
    ~CreateEntryIntentHandler() override;

    JournalResolver& journalResolver() { return m_journalResolver; }

    // The default asks the entry's own weather lookup.
    void setWeatherFetch(WeatherFetch fetch) { m_weatherFetch = std::move(fetch); }

    void handle(const CreateEntryIntent& intent, QMCompletion<CreateEntryIntentResponse> completion) override;
    void resolveJournal(
        const CreateEntryIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion) override;
    void resolveContent(const CreateEntryIntent& intent, QMCompletion<QMStringResolutionResult> completion) override;
    void resolveImages(
        const CreateEntryIntent& intent, QMCompletion<QList<CreateEntryImagesResolutionResult>> completion) override;
    void resolveTags(
        const CreateEntryIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion) override;
    void resolveDate(
        const CreateEntryIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion) override;
    void resolveLocation(
        const CreateEntryIntent& intent, QMCompletion<QMPlacemarkResolutionResult> completion) override;
    void resolveShowInApp(const CreateEntryIntent& intent, QMCompletion<QMBooleanResolutionResult> completion) override;
    void provideJournalOptionsCollection(
        const CreateEntryIntent& intent, QMCollectionCompletion<QMJournalIntent> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_createEntryIntent");

private:
    JournalResolver m_journalResolver;
    WeatherFetch m_weatherFetch;
};

// The date the components name in the user's calendar and time zone: year,
// month and day required, the time of day 00:00:00 unless given. None when
// they name no date.
QMINTENTS_TESTING_EXPORT std::optional<QDateTime> QMDateFromComponents(
    const QMDateComponents& components, const QTimeZone& zone);
