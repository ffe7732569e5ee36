#pragma once
// The three show shortcuts, each continued in the main application with an
// activity naming what to show: chosen entries (the viewing activity with
// their identifiers, the ones the store does not hold left out), the
// entries of a calendar day in all years ("ShowDayIntent") or the day view
// of a date ("ShowTodayIntent"), the day as integer "year", "month" and
// "day" (each only when given; today without a date).

#include "qmintents_export.h"
#include "QMIntents/StoreBoundIntentHandler.h"
#include "core/foundation/Scheduling/QMClock.h"

class QMINTENTS_TESTING_EXPORT ShowEntriesIntentHandler : public StoreBoundIntentHandler,
                                                          public ShowEntriesIntentHandling {
public:
    using StoreBoundIntentHandler::StoreBoundIntentHandler;

    void handle(const ShowEntriesIntent& intent, QMCompletion<ShowEntriesIntentResponse> completion) override;
    void resolveEntries(
        const ShowEntriesIntent& intent, QMCompletion<QList<QMEntryIntentResolutionResult>> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_showEntriesIntent");
};

class QMINTENTS_TESTING_EXPORT ShowDayIntentHandler : public QMIntentHandlerObject, public ShowDayIntentHandling {
public:
    void handle(const ShowDayIntent& intent, QMCompletion<ShowDayIntentResponse> completion) override;
    // Today when there is no date (the host keeps it as the intent's date).
    void resolveDate(const ShowDayIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_showDayIntent");
};

class QMINTENTS_TESTING_EXPORT ShowTodayIntentHandler : public QMIntentHandlerObject, public ShowTodayIntentHandling {
public:
    void handle(const ShowTodayIntent& intent, QMCompletion<ShowTodayIntentResponse> completion) override;
    void resolveDate(const ShowTodayIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_showTodayIntent");
};

// The year, month and day of the current moment in the user's calendar.
QMINTENTS_TESTING_EXPORT QMDateComponents QMTodaysDateComponents(const QDateTime& now = QMClock::currentDateLocal());
// An activity of `type` with the year, month and day the components hold.
QMINTENTS_TESTING_EXPORT platform::UserActivity QMDayActivity(const QString& type, const QMDateComponents& components);
