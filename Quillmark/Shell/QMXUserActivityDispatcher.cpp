// Continuing a handed-over user activity in the first journal window: selecting, showing and
// starting entries.
#include "Quillmark/Shell/QMXUserActivityDispatcher.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"
#include "Quillmark/Templates/QMXRecentPromptsViewController.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/MediaViews/QMXAudioRecorderViewController.h"
#include "QMIntents/QMUserActivityLink.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Activities/QMEntryActivityAction.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMURLScheme.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QPointer>
#include <QTimer>
#include <QTimeZone>

namespace {

// Turns a handed-over activity into a step on one journal window. Links arrive in
// continueActivityArguments, which picks them out of the arguments and, once the application is
// ready, passes each one to handleUserActivity. That method matches the activity's type, builds a
// closure with what the step needs and sends it through the lock, so its answer tells whether the
// activity was recognised, not whether the step succeeded. The helpers in the unnamed namespace
// carry out the steps and show their results through Environment callbacks, which
// applicationEnvironment fills. Because a step can run late, it holds a WindowHandle and its own
// copies of dates, lists and callbacks.
JournalWindowRootViewController* rootOf(QMXManagedJournalWindow* controller)
{
    auto* window = dynamic_cast<QMXJournalWindow*>(controller);
    MainWindowController* main = window ? window->controller() : nullptr;
    return main ? main->rootViewController() : nullptr;
}

// Accepts only values stored as whole-number types. QVariant would also convert the text "5" or
// the double 5.7 to an int, so the stored type is tested before toInt; a missing key yields an
// invalid variant and ends in the default branch as none.
std::optional<int> integerValue(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toInt();
    default:
        return std::nullopt;
    }
}

// The window may be gone by the time a step waiting for the unlock runs.
struct WindowHandle {
    // The QPointer turns null when the widget is destroyed, which a plain controller pointer
    // cannot do. The controller is therefore handed out only while its widget lives, and each step
    // has to call get() when it runs, not when it is built.
    QPointer<QWidget> window;
    QMXManagedJournalWindow* controller = nullptr;

    QMXManagedJournalWindow* get() const { return window ? controller : nullptr; }
};

using Environment = QMXUserActivityDispatcher::Environment;

// Edits the activity's entry, or shows its entries for reading.
std::function<void()> entryActionStep(
    const WindowHandle& handle, const QMEntryActivityAction& action, const Environment& environment)
{
    // The branch is chosen now, but the returned closure runs later. It copies the entry or
    // entries and the one callback it needs, so neither the action nor the environment has to
    // outlive this call.
    if (action.type() == QMEntryActivityActionTypeEditEntry) {
        return [handle, entry = action.entry(), edit = environment.editEntry] {
            if (QMXManagedJournalWindow* window = handle.get(); window && entry && edit)
                edit(window, entry);
        };
    }
    return [handle, entries = action.entries(), show = environment.showEntriesForReading] {
        if (QMXManagedJournalWindow* window = handle.get(); window && show)
            show(window, entries);
    };
}

// The large widget lists the recent prompts; the others start an entry on today's prompt in its own window.
void answerDailyPrompt(QMXManagedJournalWindow* window, bool large, const Environment& environment)
{
    // A large widget never creates an entry here: it returns before the daily prompt is even asked
    // for.
    if (large) {
        if (environment.showRecentPrompts)
            environment.showRecentPrompts(window);
        return;
    }
    // No callback, no prompt for today and no entry made from the prompt all end the step quietly,
    // although the activity has already been answered as handled.
    QMPrompt* prompt = environment.dailyPrompt ? environment.dailyPrompt() : nullptr;
    if (!prompt)
        return;
    QMEntry* entry = QMEntry::entryFromPrompt(prompt, nullptr, window->context());
    if (!entry)
        return;
    if (environment.showEntryInOwnWindow)
        environment.showEntryInOwnWindow(entry);
    if (environment.entryCreated)
        environment.entryCreated(entry, QStringLiteral("Daily Prompt"));
}

void createTemplateEntry(QMXManagedJournalWindow* window, const QString& templateID, const Environment& environment)
{
    platform::ManagedObjectContext& windowContext = window->context();
    // The entry goes into the default journal of the window's own context, so the window that
    // edits it afterwards works with the same object.
    const QMResult<QMEntry*> created = QMEntry::create(windowContext, QMJournal::defaultJournalInContext(windowContext),
        QMEntry::Content::template_(QMEntry::TemplateOption::specific(templateID)), std::nullopt);
    // A failed creation ends here with a log line: no creation is reported and no editor opens.
    if (!created) {
        QMXLogError("Error handling CreateTemplateEntryIntent: %@", created.error().description());
        return;
    }
    if (environment.entryCreated)
        environment.entryCreated(*created, QStringLiteral("CreateTemplateEntryIntent"));
    if (environment.editEntry)
        environment.editEntry(window, *created);
}

// A new empty recording, saved with its entry; null when it could not be made.
QMAudio* insertRecording(platform::ManagedObjectContext& context, QMEntry* entry)
{
    QMAudio* audio = nullptr;
    // performAndWait returns only after the block has run, which is what allows the block to
    // capture by reference and audio to be read right after it. The entry is set before the save,
    // so the recording is stored already linked to it.
    context.performAndWait([&] {
        audio = QMAudio::insertInManagedObjectContext(&context);
        if (audio) {
            audio->setEntry(entry);
            saveIfPossible(context);
        }
    });
    return audio;
}

// A new entry with a recording, shown with the recorder.
void startRecordingEntry(QMXManagedJournalWindow* window, const Environment& environment)
{
    platform::ManagedObjectContext& windowContext = window->context();
    // The entry starts with empty Markdown text; it has to exist before the recording, which is
    // attached to it.
    const QMResult<QMEntry*> created = QMEntry::create(windowContext, QMJournal::defaultJournalInContext(windowContext),
        QMEntry::Content::markdown(QString()), std::nullopt);
    if (!created) {
        QMXLogError("Error handling RecordIntent: %@", created.error().description());
        return;
    }
    QMEntry* entry = *created;
    // Reported as soon as the entry exists, before the recording is tried. If the recording then
    // cannot be made, the entry stays and nothing is shown for it.
    if (environment.entryCreated)
        environment.entryCreated(entry, QStringLiteral("RecordIntent"));
    QMAudio* audio = insertRecording(windowContext, entry);
    if (!audio) {
        QMXLogError("Error creating audio instance for RecordIntent");
        return;
    }
    // Without a recorder window the new entry opens for editing,
    // where its recording can be made.
    if (!environment.showAudioRecorder || !environment.showAudioRecorder(entry, audio)) {
        if (environment.editEntry)
            environment.editEntry(window, entry);
        return;
    }
    // Reached only when the recorder is showing: the entry is then selected for reading rather
    // than opened in the editor.
    if (environment.showEntriesForReading)
        environment.showEntriesForReading(window, { entry });
}

} // namespace

QMXUserActivityDispatcher::Environment QMXUserActivityDispatcher::applicationEnvironment()
{
    Environment environment;
    environment.executeLaunchUIAction
        = [](std::function<void()> action) { QMXAppLockingManager::sharedInstance().executeLaunchUIAction(action); };
    environment.showEntriesForReading = [](QMXManagedJournalWindow* controller, const QList<QMEntry*>& entries) {
        JournalWindowRootViewController* root = rootOf(controller);
        // A controller that is no QMXJournalWindow, or has no main or root controller yet, cannot
        // select several entries. It is asked to show the first one instead, so of three entries
        // only one appears.
        if (!root) {
            if (!entries.isEmpty())
                controller->handleReadForEntry(entries.first());
            return;
        }
        // An empty list is still passed on to the selection, but the display mode changes only
        // when there is an entry to read.
        if (const std::shared_ptr<QMFilteredEntriesSelection> selection = root->selection())
            selection->selectEntries(entries);
        if (!entries.isEmpty() && root->entryDisplayController())
            root->entryDisplayController()->setDisplayMode(QMXEntryDisplayModeReading);
    };
    environment.editEntry = [](QMXManagedJournalWindow* controller, QMEntry* entry) {
        // Editing is requested first, and the display is examined afterwards. The refresh is
        // limited to a display that holds this very entry, so one showing another entry is left
        // alone; the selection follows last.
        controller->handleEditForEntry(entry);
        JournalWindowRootViewController* root = rootOf(controller);
        if (!root)
            return;
        if (QMXEntryDisplayViewController* display = root->entryDisplayController();
            display && display->entry() == entry)
            display->forceRefreshOfEntry();
        if (const std::shared_ptr<QMFilteredEntriesSelection> selection = root->selection())
            selection->selectEntry(entry);
    };
    environment.showRecentPrompts = [](QMXManagedJournalWindow* controller) {
        JournalWindowRootViewController* root = rootOf(controller);
        if (!root)
            return;
        // At the left edge of the window's content, opening into it.
        QWidget* view = root->view();
        QMXRecentPromptsViewController::showInPopover(
            root->filterController(), view, QRect(0, 0, 1, view->height()), platform::Popover::Edge::Right);
    };
    environment.dailyPrompt = [] { return QMSuggestedTemplateAndPromptManager::manager().dailyPrompt(); };
    environment.showEntryInOwnWindow = [](QMEntry* entry) {
        // The window manager may answer with no window, in which case nothing is shown.
        if (QMXManagedEntryWindow* window = QMXWindowManager::shared().showSinglePaneWindowForEntry(entry))
            window->showWindow();
    };
    // Answers true in every case, so with this environment startRecordingEntry does not fall back
    // to the editor.
    environment.showAudioRecorder = [](QMEntry*, QMAudio* audio) {
        QWidget* recorder = QMXAudioRecorderViewController::makeWindow(audio);
        recorder->show();
        recorder->raise();
        recorder->activateWindow();
        return true;
    };
    environment.entryCreated
        = [](QMEntry* entry, const QString& source) { QMXLogInfo("Created entry %@ from %@", entry->uuid(), source); };
    return environment;
}

bool QMXUserActivityDispatcher::handleUserActivity(
    const platform::UserActivity& activity, QMXManagedJournalWindow* controller)
{
    return handleUserActivity(activity, controller, applicationEnvironment());
}

QStringList QMXUserActivityDispatcher::continueActivityArguments(
    QuillmarkAppDelegate& delegate, const QStringList& arguments)
{
    QStringList others;
    QList<platform::UserActivity> activities;
    for (const QString& argument : arguments) {
        // Strict parsing makes a malformed argument an invalid URL with an empty host, so plain
        // paths and broken text fall through to the other arguments unchanged and in their order.
        const QUrl url(argument, QUrl::StrictMode);
        if (url.host() != QMContinueActivityHost || !url.scheme().startsWith(quillmarkURLScheme)) {
            others.append(argument);
            continue;
        }
        // A link with the right host that cannot be read is logged and dropped. It is not returned
        // with the others, so the caller won't try to open it as something else.
        if (std::optional<platform::UserActivity> activity = QMUserActivityFromContinueURL(url))
            activities.append(*activity);
        else
            QMXLogWarn("Unable to continue user activity %@: %@", argument, QStringLiteral("it cannot be read"));
    }
    if (activities.isEmpty())
        return others;
    // The block may outlive this call, so it holds a guarded pointer to the delegate and its own
    // copy of the activities.
    QPointer<QuillmarkAppDelegate> self = &delegate;
    delegate.executeBlockWhenReady([self, activities] {
        // Ready blocks run just before the first journal window is made.
        QTimer::singleShot(0, self.data(), [self, activities] {
            if (!self)
                return;
            for (const platform::UserActivity& activity : activities) {
                // Looked up again for each activity, since an earlier one may have changed the
                // windows. With no journal window, value(0) gives null, which handleUserActivity
                // answers with false.
                QMXManagedJournalWindow* first = self->windowManager().journalWindowControllers().value(0);
                if (!handleUserActivity(activity, first))
                    QMXLogWarn("Unable to continue user activity %@: %@", activity.activityType(),
                        QStringLiteral("no window or an unknown activity"));
            }
        });
    });
    return others;
}

QMWallClockDate QMXUserActivityDispatcher::dateFromUserInfo(const QVariantMap& userInfo)
{
    const std::optional<int> day = integerValue(userInfo, QStringLiteral("day"));
    const std::optional<int> month = integerValue(userInfo, QStringLiteral("month"));
    const std::optional<int> year = integerValue(userInfo, QStringLiteral("year"));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // All three parts are needed. Day 29, month 2, year 2024 gives the start of that day; the same
    // day and month in 2023 is no valid date and falls through to the current time, as does a
    // missing year.
    if (day && month && year) {
        const QDate date(*year, *month, *day);
        // The day's first moment: midnight itself, unless the clocks skip it.
        if (date.isValid())
            return QMWallClockDate(date.startOfDay(zone), zone);
    }
    return QMWallClockDate(QMClock::currentDateLocal().toTimeZone(zone), zone);
}

bool QMXUserActivityDispatcher::handleUserActivity(
    const platform::UserActivity& activity, QMXManagedJournalWindow* controller, const Environment& environment)
{
    if (!controller)
        return false;
    // Taken while the controller is known to exist; the queued steps below use this handle and not
    // the controller itself.
    const WindowHandle handle { controller->window(), controller };
    // Holds the environment by reference because it is called only within this method. The steps
    // given to it may run after the method has returned, so they must capture by value. Without a
    // lock callback the step runs at once.
    const auto throughLock = [&environment](std::function<void()> step) {
        if (environment.executeLaunchUIAction)
            environment.executeLaunchUIAction(std::move(step));
        else
            step();
    };
    // Missing user information becomes an empty map: day activities then use the current time, the
    // daily prompt counts as not large, and a template entry is refused.
    const QVariantMap info = activity.userInfo().value_or(QVariantMap());
    const QString type = activity.activityType();

    // Entry activities are recognised by QMEntry, not by the type names below, and are tried
    // first, so one it accepts never reaches those comparisons.
    if (const std::shared_ptr<QMEntryActivityAction> action
        = QMEntry::actionForActivity(activity, controller->context())) {
        throughLock(entryActionStep(handle, *action, environment));
        return true;
    }
    if (type == QMXWidgetOnThisDayActivityType || type == QStringLiteral("ShowDayIntent")) {
        // The date is fixed before the lock, not after it. An activity without a date that arrives
        // at 23:58 and is unlocked at 00:03 still shows the day on which it arrived.
        const QMWallClockDate date = dateFromUserInfo(info);
        throughLock([handle, date] {
            if (QMXManagedJournalWindow* window = handle.get())
                window->selectOnThisDay(date);
        });
        return true;
    }
    if (type == QMXWidgetTodayActivityType || type == QStringLiteral("ShowTodayIntent")) {
        const QMWallClockDate date = dateFromUserInfo(info);
        throughLock([handle, date] {
            if (QMXManagedJournalWindow* window = handle.get())
                window->setDayViewDate(date);
        });
        return true;
    }
    if (type == QMXWidgetStreakActivityType) {
        // At once, also behind the lock screen.
        controller->changeWorkPaneToCalendar();
        return true;
    }
    if (type == QMXWidgetDailyPromptActivityType || type == QStringLiteral("AnswerDailyPromptIntent")) {
        // A missing family reads as an empty string, so the intent without that key takes the path
        // that creates an entry.
        const bool large = info.value(QMXWidgetFamilyUserInfoKey).toString() == QStringLiteral("systemLarge");
        throughLock([handle, large, environment] {
            if (QMXManagedJournalWindow* window = handle.get())
                answerDailyPrompt(window, large, environment);
        });
        return true;
    }
    if (type == QStringLiteral("CreateTemplateEntryIntent")) {
        const QVariant identifier = info.value(QStringLiteral("templateIdentifier"));
        // Checked before queuing, because after that the answer can no longer change: an
        // identifier that is missing or not a string makes the activity unhandled.
        if (identifier.typeId() != QMetaType::QString)
            return false;
        throughLock([handle, templateID = identifier.toString(), environment] {
            if (QMXManagedJournalWindow* window = handle.get())
                createTemplateEntry(window, templateID, environment);
        });
        return true;
    }
    if (type == QStringLiteral("RecordIntent")) {
        throughLock([handle, environment] {
            if (QMXManagedJournalWindow* window = handle.get())
                startRecordingEntry(window, environment);
        });
        return true;
    }
    return false;
}
