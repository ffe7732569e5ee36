// The three show shortcuts: chosen entries, a calendar day across years, and today, each continued
// in the application.
#include "QMIntents/ShowIntentHandlers.h"

#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/foundation/Dates/QMCalendar.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"

// Answers three requests to show something by building the activity the application continues
// with. The entries handler looks up each named entry in its store context and passes on the
// identifiers it finds; the day and today handlers use no store and name the activity after their
// intent class. Both of these fall back to today in resolution and again in handling, so handle()
// does not depend on an earlier resolveDate().
QMDateComponents QMTodaysDateComponents(const QDateTime& now)
{
    // The moment is moved into the calendar's zone before its date is taken: 23:30 UTC on 14 July
    // is already 15 July in a zone two hours ahead.
    const QDate today = now.toTimeZone(QMCalendar::current().timeZone()).date();
    QMDateComponents components;
    components.year = today.year();
    components.month = today.month();
    components.day = today.day();
    return components;
}

// Hour, minute and second are not carried over, even when the components hold them.
platform::UserActivity QMDayActivity(const QString& type, const QMDateComponents& components)
{
    platform::UserActivity activity(type);
    QVariantMap userInfo;
    if (components.year)
        userInfo.insert(QStringLiteral("year"), *components.year);
    if (components.month)
        userInfo.insert(QStringLiteral("month"), *components.month);
    if (components.day)
        userInfo.insert(QStringLiteral("day"), *components.day);
    activity.setUserInfo(userInfo);
    return activity;
}

void ShowEntriesIntentHandler::resolveEntries(
    const ShowEntriesIntent& intent, QMCompletion<QList<QMEntryIntentResolutionResult>> completion)
{
    QList<QMEntryIntentResolutionResult> results;
    // A missing list asks for a value, an empty one is refused, and otherwise there is one result
    // per entry in the given order. Whether the entries exist is not checked here; handle() does
    // that.
    if (!intent.entries)
        results.append(QMEntryIntentResolutionResult::needsValue());
    else if (intent.entries->isEmpty())
        results.append(QMEntryIntentResolutionResult::unsupported());
    else {
        for (const QMEntryIntent& entry : *intent.entries)
            results.append(QMEntryIntentResolutionResult::success(entry));
    }
    completion(results);
}

void ShowEntriesIntentHandler::handle(
    const ShowEntriesIntent& intent, QMCompletion<ShowEntriesIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    context().performAndWait([&] {
        if (!intent.entries) {
            completion(ShowEntriesIntentResponse(QMIntentResponseCode::failure, std::nullopt));
            // Leaves the block only. Without it the loop would read an absent list and a second
            // answer would follow.
            return;
        }
        QStringList uuids;
        for (const QMEntryIntent& named : *intent.entries) {
            if (QMEntry* entry = QMExistingEntry(named, context()); entry && !entry->uuid().isEmpty())
                uuids.append(entry->uuid());
        }
        // When no entry is found the list is empty, and the answer is still continue-in-app.
        completion(ShowEntriesIntentResponse(QMIntentResponseCode::continueInApp, viewEntries(uuids)));
    });
}

void ShowDayIntentHandler::resolveDate(
    const ShowDayIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion)
{
    completion(QMDateComponentsResolutionResult::success(intent.date.value_or(QMTodaysDateComponents())));
}

void ShowDayIntentHandler::handle(const ShowDayIntent& intent, QMCompletion<ShowDayIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    completion(ShowDayIntentResponse(QMIntentResponseCode::continueInApp,
        QMDayActivity(ShowDayIntent::staticClassName(), intent.date.value_or(QMTodaysDateComponents()))));
}

void ShowTodayIntentHandler::resolveDate(
    const ShowTodayIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion)
{
    completion(QMDateComponentsResolutionResult::success(intent.date.value_or(QMTodaysDateComponents())));
}

void ShowTodayIntentHandler::handle(const ShowTodayIntent& intent, QMCompletion<ShowTodayIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    completion(ShowTodayIntentResponse(QMIntentResponseCode::continueInApp,
        QMDayActivity(ShowTodayIntent::staticClassName(), intent.date.value_or(QMTodaysDateComponents()))));
}
