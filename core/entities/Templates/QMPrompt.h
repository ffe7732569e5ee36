#pragma once
// A stored "Prompt" record: a daily writing prompt the content service
// published, by the service's identifier (`id`, the value answering entries
// keep in promptID). Lookups take the first match and never rely on
// identifiers being unique. Lookups run on the given context's queue
// (perform-and-wait), so any thread may call them; the objects they return
// belong to that context. The inserts run on the caller's thread, which must
// be on the context's queue. Failed fetches answer nothing, empty or 0.

#include "qmcoreentities_export.h"
#include "_QMPrompt.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct QMContentPromptRecord;
struct QMContentScheduleRecord;

class QMCOREENTITIES_EXPORT QMPrompt : public _QMPrompt {
public:
    static QMPrompt* existingPromptWithId(const QString& promptID, platform::ManagedObjectContext& context);
    // The prompt of the schedule of the day of `date` / of `dayString`.
    static QMPrompt* promptForDate(const QDateTime& date, platform::ManagedObjectContext& context);
    static QMPrompt* promptForDateString(const QString& dayString, platform::ManagedObjectContext& context);
    // The day strings of the prompt's schedules, in store order; empty
    // outside a context.
    static QStringList dateStringsForPrompt(QMPrompt& prompt);
    // Entries whose promptID is `promptID`, Trash included.
    static qint64 countOfEntriesWithPromptID(const QString& promptID, platform::ManagedObjectContext& context);

    // A new prompt from the record's prompt; nothing when the record has no
    // prompt or the prompt no content. Does not look for a stored one.
    static QMPrompt* insertPromptFromSchedule(
        const QMContentScheduleRecord& record, platform::ManagedObjectContext& context);
    // A new prompt from the record; nothing when it has no content.
    static QMPrompt* insertPrompt(const QMContentPromptRecord& record, platform::ManagedObjectContext& context);

    // Every distinct prompt some entry answers, looked up or fetched through
    // the shared manager; `completion` runs once on the main queue (at once,
    // on the context's queue, with an empty list when the fetch fails).
    static void uniquePrompts(
        platform::ManagedObjectContext& context, std::function<void(QList<QMPrompt*>)> completion);

    // Whether today's scheduled prompt (whichever prompt this is) has been
    // answered; false outside a context or without a schedule for today.
    bool hasBeenAnswered(const QDateTime& now = QMClock::currentDateLocal());
    // True when the preferred prompt journal exists, is read-only and is not
    // the current user's.
    bool shouldShowAlternativeJournalPopup();
};
