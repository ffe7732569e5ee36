#pragma once
// Continues a user activity handed to the main application (an entry
// viewed or edited elsewhere, a tap on a widget, a shortcut that continues
// in the application) in its first journal window: selects entries, shows
// a day or this day in earlier years, switches to the calendar, or makes a
// new entry (from a template, from the daily prompt, or with a recording).
// Every step but the switch to the calendar waits behind the lock screen
// while the application is locked; the answer is then still true.
//
// What the window and the rest of the application offer goes through the
// environment, so the rules can be checked with a fake window.
//
// Main thread only.

#include "core/entities/Entries/Activities/UserActivity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMAudio;
class QMEntry;
class QMPrompt;
class QMWallClockDate;
class QMXManagedJournalWindow;
class QuillmarkAppDelegate;

inline const QString QMXWidgetOnThisDayActivityType = QStringLiteral("com.fernwright.quillmark.widget.onThisDay");
inline const QString QMXWidgetTodayActivityType = QStringLiteral("com.fernwright.quillmark.widget.today");
inline const QString QMXWidgetStreakActivityType = QStringLiteral("com.fernwright.quillmark.widget.streak");
inline const QString QMXWidgetDailyPromptActivityType = QStringLiteral("com.fernwright.quillmark.widget.dailyPrompt");
// The user-information key of a widget's family ("systemSmall", "systemLarge").
inline const QString QMXWidgetFamilyUserInfoKey = QStringLiteral("WGWidgetUserInfoKeyFamily");

class QMXUserActivityDispatcher {
public:
    struct Environment {
        // Runs the step now when unlocked, else after the unlock.
        std::function<void(std::function<void()>)> executeLaunchUIAction;
        // Selects the entries and shows them for reading (not editing).
        std::function<void(QMXManagedJournalWindow*, const QList<QMEntry*>&)> showEntriesForReading;
        // Edits the entry, refreshes it when already shown, selects it.
        std::function<void(QMXManagedJournalWindow*, QMEntry*)> editEntry;
        std::function<void(QMXManagedJournalWindow*)> showRecentPrompts;
        std::function<QMPrompt*()> dailyPrompt;
        std::function<void(QMEntry*)> showEntryInOwnWindow;
        // The recorder for a new recording; false when there is none.
        std::function<bool(QMEntry*, QMAudio*)> showAudioRecorder;
        std::function<void(QMEntry*, const QString& source)> entryCreated;
    };

    // The running application's environment.
    static Environment applicationEnvironment();

    // Whether the activity was recognised (and acted on, or queued behind
    // the lock).
    static bool handleUserActivity(const platform::UserActivity& activity, QMXManagedJournalWindow* controller);
    static bool handleUserActivity(
        const platform::UserActivity& activity, QMXManagedJournalWindow* controller, const Environment& environment);

    // Continues the activities among the links the application is handed
    // (quillmark://continue-activity?type=…&userInfo=…, from the intents
    // service) in its first journal window once it exists and the
    // application is unlocked, and answers the other arguments. An activity
    // that is not continued is logged.
    static QStringList continueActivityArguments(QuillmarkAppDelegate& delegate, const QStringList& arguments);

    // The date of a day activity: its "day", "month" and "year" at midnight
    // in the local zone, or now when one is missing, not a whole number or
    // the three form no date.
    static QMWallClockDate dateFromUserInfo(const QVariantMap& userInfo);
};
