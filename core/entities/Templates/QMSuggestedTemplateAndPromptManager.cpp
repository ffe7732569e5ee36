// The manager's construction and the daily prompt.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMContentQueries.h"
#include "core/entities/Templates/QMContentRecords.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManagerState.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// Schedules ask for from nine days back, 24 of them: about two weeks ahead.
constexpr int scheduleDaysBack = 9;
// With one schedule a day and the first day included, 9 days back, today and 14 days ahead make 9
// + 1 + 14 = 24. The three constants belong together: if the count no longer reached
// daysAheadThatMustBeStored, the stored-ahead test in fetchDailyPromptIfNeeded would keep failing
// and a refresh would go out whenever the throttle allows.
constexpr int scheduleFetchCount = 24;
constexpr int daysAheadThatMustBeStored = 14;

void logDailyPromptError(const QString& message)
{
    QMLogError("%@", message);
}

// An invalid date means that no request has been recorded and does not throttle. The limit itself
// is already old enough: 11:59:59 is too recent, 12:00:00 is not.
bool isTooRecent(const QDateTime& last, const QDateTime& now)
{
    // A date in the future (the clock was set back) counts as too recent.
    return last.isValid() && last.secsTo(now) < qm_prompt_requests::throttleSeconds;
}

} // namespace

QMError QMSuggestedTemplateAndPromptManager::error(DailyPromptFetchError code)
{
    const QString description = code == DailyPromptFetchError::fetchedPromptTooRecently
        ? QStringLiteral("The daily prompt was requested less than 12 hours ago")
        : QStringLiteral("The daily prompt was not found");
    return QMError::withDescription(QMDailyPromptFetchErrorDomain, code, description);
}

QUrl QMSuggestedTemplateAndPromptManager::endpointForServiceURL(const QString& origin)
{
    if (origin.isEmpty())
        return {};
    QUrl url(origin);
    // A host name without a scheme is parsed as a path and leaves the host empty, so it is turned
    // down here. The empty URL returned makes isAvailable() false.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    // Replaces whatever path the origin had: one ending in /v2 becomes /api/graphcms, not
    // /v2/api/graphcms.
    url.setPath(QStringLiteral("/api/graphcms"));
    return url;
}

QMSuggestedTemplateAndPromptManager::Environment QMSuggestedTemplateAndPromptManager::defaultEnvironment()
{
    Environment environment;
    // Asked anew on each call instead of being stored, so callers must be ready for null each
    // time.
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMStoreStack> dataModel = QMStoreStack::shared();
        return dataModel ? &dataModel->mainContext() : nullptr;
    };
    environment.now = [] { return QMClock::currentDateLocal(); };
    environment.afterOnMain = [](double seconds, std::function<void()> block) {
        dispatch_after_seconds(seconds, platform::DispatchQueue::main(), std::move(block));
    };
    environment.lastPromptRequestDate = [] { return QMPrefs::shared().lastPromptRequestDate(); };
    environment.setLastPromptRequestDate
        = [](const QDateTime& date) { QMPrefs::shared().setLastPromptRequestDate(date); };
    // Read once, when the environment is made; the client is built from this value, so a later
    // change of the address does not reach an existing instance.
    environment.endpoint = endpointForServiceURL(Secrets::contentServiceURL());
    environment.dayChanges = QMDayChangeNotifier::defaultEnvironment();
    return environment;
}

QMSuggestedTemplateAndPromptManager& QMSuggestedTemplateAndPromptManager::manager()
{
    // Passing nullptr selects the private pointer constructor, as it cannot bind to the reference
    // of the public one. The instance is made on first use and is not destroyed, so its `owner`
    // pointer stays set for the life of the process.
    static QMSuggestedTemplateAndPromptManager* shared
        = new QMSuggestedTemplateAndPromptManager(nullptr, defaultEnvironment());
    return *shared;
}

QMSuggestedTemplateAndPromptManager::QMSuggestedTemplateAndPromptManager(
    platform::ManagedObjectContext& templateContext, Environment environment)
    : QMSuggestedTemplateAndPromptManager(&templateContext, std::move(environment))
{
}

// The initialisers run in the order of declaration: m_environment must stay declared before
// m_client, which reads the endpoint from the member because the parameter has been moved from by
// then.
QMSuggestedTemplateAndPromptManager::QMSuggestedTemplateAndPromptManager(
    platform::ManagedObjectContext* templateContext, Environment environment)
    : m_environment(std::move(environment))
    , m_client(std::make_unique<QMGraphQLClient>(m_environment.endpoint))
    , m_templateContext(templateContext)
    , m_shared(std::make_shared<Shared>())
{
    // Queued blocks hold a weak pointer to Shared and reach the manager through `owner`, so they
    // have to test both before using it.
    m_shared->owner = this;
}

void QMSuggestedTemplateAndPromptManager::followDayChanges()
{
    // Armed with the first daily-prompt request: an instance only asked for
    // its cached prompt keeps no timer.
    if (m_dayChanges || !m_environment.dayChanges)
        return;
    std::weak_ptr<Shared> weak = m_shared;
    // The notifier's callback holds Shared weakly; a strong reference would form a cycle of
    // ownership through the manager's own state.
    m_dayChanges = std::make_unique<QMDayChangeNotifier>(
        [weak] {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (shared && shared->owner)
                shared->owner.load()->resetDailyPrompt();
        },
        *m_environment.dayChanges);
}

QMSuggestedTemplateAndPromptManager::~QMSuggestedTemplateAndPromptManager()
{
    // A block that has just locked its weak pointer keeps Shared alive past this point; the null
    // owner tells it that the manager is gone.
    m_shared->owner = nullptr;
}

const QMDateFormatter& QMSuggestedTemplateAndPromptManager::graphCMSFormatter()
{
    return QMPromptDay::formatter();
}

bool QMSuggestedTemplateAndPromptManager::isDailyPromptDismissed()
{
    // Compares calendar days, not elapsed time: a dismissal at 23:50 no longer counts at 00:05. An
    // invalid date, when nothing was dismissed, answers false.
    const QDateTime dismissed = QMPrefs::shared().lastDismissTodaysPromptDate();
    return dismissed.isValid()
        && QMPromptDay::dayString(dismissed) == QMPromptDay::dayString(QMClock::currentDateLocal());
}

QMPrompt* QMSuggestedTemplateAndPromptManager::dailyPrompt() const
{
    return m_shared->dailyPrompt;
}

void QMSuggestedTemplateAndPromptManager::setDailyPrompt(QMPrompt* prompt)
{
    m_shared->dailyPrompt = prompt;
    // The loop runs over a copy, so an observer may add or remove observers while it is called.
    // One removed during the round can still receive this value. The new prompt is stored first,
    // so observers that read dailyPrompt() see it.
    const auto observers = m_shared->observers;
    for (const auto& observer : observers)
        observer(prompt);
}

int QMSuggestedTemplateAndPromptManager::addDailyPromptObserver(std::function<void(QMPrompt*)> observer)
{
    // Numbers count up and are not reused after a removal, so a stale token cannot remove someone
    // else's observer.
    const int token = m_shared->nextObserverToken++;
    m_shared->observers.insert(token, std::move(observer));
    return token;
}

void QMSuggestedTemplateAndPromptManager::removeDailyPromptObserver(int token)
{
    m_shared->observers.remove(token);
}

// Tries the cached prompt, then the store, then the service. Along the way
// isCurrentlyFetchingPrompt marks one running request, and the throttle is tested only after the
// store, so a stored prompt is answered however recent the last request was.
void QMSuggestedTemplateAndPromptManager::fetchDailyPromptIfNeeded(DailyPromptCompletion completion)
{
    std::weak_ptr<Shared> weak = m_shared;
    auto again = [weak, completion] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (shared && shared->owner)
            shared->owner.load()->fetchDailyPromptIfNeeded(completion);
    };
    // Calls from other threads start over on the main queue. What follows relies on that: the
    // cached prompt, the observers and the day-change notifier are used there without a lock.
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async(again);
        return;
    }
    followDayChanges();
    if (m_shared->dailyPrompt) {
        completion(m_shared->dailyPrompt);
        return;
    }
    bool busy = false;
    {
        std::lock_guard lock(m_shared->mutex);
        busy = m_shared->isCurrentlyFetchingPrompt;
    }
    if (busy) {
        // Polled until the running request has ended; then normally answered
        // from the cached prompt.
        m_environment.afterOnMain(qm_prompt_requests::inFlightRetrySeconds, again);
        return;
    }
    {
        // The test above and this assignment take the lock separately. Only the main thread gets
        // here and nothing between them yields, so no second call can come in between.
        std::lock_guard lock(m_shared->mutex);
        m_shared->isCurrentlyFetchingPrompt = true;
    }
    // Each exit below that does not hand over to fetchPrompts has to call this; otherwise later
    // calls without a cached prompt would poll for ever. After the hand-over, the answer path
    // clears the flag.
    auto clearFlag = [this] {
        std::lock_guard lock(m_shared->mutex);
        m_shared->isCurrentlyFetchingPrompt = false;
    };

    platform::ManagedObjectContext* mainContext = m_environment.mainContext();
    if (!mainContext) {
        logDailyPromptError(QStringLiteral("Daily prompt was not found"));
        clearFlag();
        completion(error(DailyPromptFetchError::missingDailyPrompt));
        return;
    }
    const QDateTime now = m_environment.now();
    const QMCalendar calendar = QMCalendar::current();
    DailyPromptCompletion pending = std::move(completion);
    if (QMPrompt* today = QMPrompt::promptForDate(now, *mainContext)) {
        setDailyPrompt(today);
        pending(today);
        // The caller has its answer. Emptying the function keeps the refresh below from answering
        // a second time; the later steps test for an empty completion.
        pending = nullptr;
        const std::optional<QDateTime> ahead
            = calendar.dateByAdding(QMCalendarUnit::day, daysAheadThatMustBeStored, now);
        // A prompt stored for 14 days from now shows that the schedules reach far enough, and the
        // request is spared. If it is missing, the call continues although today's prompt is
        // known.
        if (ahead && QMPrompt::promptForDate(*ahead, *mainContext)) {
            clearFlag();
            return;
        }
        // Go on as a background refresh of the coming schedules.
    }
    if (isTooRecent(m_environment.lastPromptRequestDate(), now)) {
        // Reached with an empty `pending` when today's prompt was served from the store: the
        // throttle then merely ends the refresh, and no error is reported.
        if (pending)
            pending(error(DailyPromptFetchError::fetchedPromptTooRecently));
        clearFlag();
        return;
    }
    // Should the calendar step fail, the request starts from today instead of being given up.
    const QDateTime start = calendar.dateByAdding(QMCalendarUnit::day, -scheduleDaysBack, now).value_or(now);
    fetchPrompts(QMPromptDay::dayString(start), scheduleFetchCount, std::move(pending));
}

void QMSuggestedTemplateAndPromptManager::fetchDailyPromptIfNeededWithCompletion(PromptCompletion completion)
{
    fetchDailyPromptIfNeeded([completion = std::move(completion)](QMResult<QMPrompt*> result) {
        if (!result) {
            logDailyPromptError(
                QStringLiteral("Error fetching daily prompt: ") + result.error().localizedDescription());
            completion(nullptr);
            return;
        }
        completion(*result);
    });
}

// Always queued, even from the main thread, so observers are not called from inside the caller.
// The cached prompt must be cleared before the fetch, which would otherwise return the previous
// day's prompt straight from the cache.
void QMSuggestedTemplateAndPromptManager::resetDailyPrompt()
{
    std::weak_ptr<Shared> weak = m_shared;
    platform::DispatchQueue::main().async([weak] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || !shared->owner)
            return;
        shared->owner.load()->setDailyPrompt(nullptr);
        shared->owner.load()->fetchDailyPromptIfNeeded([weak](QMResult<QMPrompt*> result) {
            const std::shared_ptr<Shared> stillThere = weak.lock();
            if (!stillThere || !stillThere->owner)
                return;
            if (!result)
                logDailyPromptError(
                    QStringLiteral("Error fetching daily prompt: ") + result.error().localizedDescription());
            // A failure leaves the cache null, so the next request searches the store again
            // instead of keeping a prompt of the day before.
            stillThere->owner.load()->setDailyPrompt(result ? *result : nullptr);
        });
    });
}

bool QMSuggestedTemplateAndPromptManager::promptHasBeenAnswered(QMPrompt& prompt, const QDateTime& date)
{
    platform::ManagedObjectContext* context = prompt.managedObjectContext();
    if (!context)
        return false;
    // The prompt only supplies the context; the schedule is found by the day string. A prompt
    // without a context, or a day without a schedule, counts as not answered.
    QMPromptSchedule* schedule
        = QMPromptSchedule::existingScheduleWithDateString(QMPromptDay::dayString(date), *context);
    return schedule && schedule->promptHasBeenAnswered();
}

void QMSuggestedTemplateAndPromptManager::promptHasBeenAnsweredForToday(std::function<void(bool)> completion)
{
    std::weak_ptr<Shared> weak = m_shared;
    // The prompt comes from the shared instance, while the day is taken from this instance's
    // clock. If this instance is gone by then, the answer is false.
    manager().fetchDailyPromptIfNeeded([weak, completion = std::move(completion)](QMResult<QMPrompt*> result) {
        if (!result) {
            logDailyPromptError(
                QStringLiteral("Error fetching daily prompt: ") + result.error().localizedDescription());
            completion(false);
            return;
        }
        const std::shared_ptr<Shared> shared = weak.lock();
        QMSuggestedTemplateAndPromptManager* self = shared ? shared->owner.load() : nullptr;
        // The double dereference relies on a success carrying a non-null prompt:
        // fetchDailyPromptIfNeeded and finishDailyPromptRequest report a missing one as an error.
        completion(self && self->promptHasBeenAnswered(**result, self->m_environment.now()));
    });
}

// Sends the request and takes over the busy flag. A failure clears it here; an answer, with or
// without a prompt, goes through finishDailyPromptRequest, which clears it. The completion may be
// empty for a background refresh.
void QMSuggestedTemplateAndPromptManager::fetchPrompts(
    const QString& afterDay, int fetchCount, DailyPromptCompletion completion)
{
    PromptsAfterDateQuery query;
    query.date = afterDay;
    query.fetchCount = fetchCount;
    std::weak_ptr<Shared> weak = m_shared;
    m_client->fetch(query.operation(), [weak, completion](QMResult<QMGraphQLAnswer> result) {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || !shared->owner)
            return;
        QMSuggestedTemplateAndPromptManager* self = shared->owner;
        if (!result) {
            // Without a content service there is nothing to pull: a normal state.
            if (result.error().is(QMGraphQLClientErrorDomain, QMGraphQLClientErrorCode::unavailable))
                QMLogInfo("%@", QStringLiteral("Daily prompt not pulled: ") + result.error().localizedDescription());
            else
                logDailyPromptError(
                    QStringLiteral("Error pulling daily prompt: ") + result.error().localizedDescription());
            // A failure does not touch lastPromptRequestDate, so a later call may send again
            // without waiting out the 12 hours.
            if (completion)
                completion(result.error());
            // Locked after the completion has run: std::mutex is not recursive, and a completion
            // that asks for the daily prompt again locks it too.
            std::lock_guard lock(shared->mutex);
            shared->isCurrentlyFetchingPrompt = false;
            return;
        }
        platform::ManagedObjectContext* mainContext = self->m_environment.mainContext();
        if (!mainContext) {
            self->finishDailyPromptRequest(nullptr, completion);
            return;
        }
        QMPrompt* today = nullptr;
        // The wait makes `today` final before it is tested below. storeSchedules dereferences the
        // answer's data, hence the test for an answer that carries none.
        mainContext->performAndWait([&] {
            if (result->data)
                today = self->storeSchedules(*result, *mainContext);
        });
        if (today) {
            self->finishDailyPromptRequest(today, completion);
            return;
        }
        logDailyPromptError(QStringLiteral("Error pulling daily prompt from graph QL: ") + result->errorsDescription());
        // The fallback may end much later, after a request of its own, so the manager is looked up
        // again through the weak pointer before the request is finished.
        self->fetchFallbackPrompt(*mainContext, [weak, completion](QMPrompt* prompt) {
            const std::shared_ptr<Shared> stillThere = weak.lock();
            if (stillThere && stillThere->owner)
                stillThere->owner.load()->finishDailyPromptRequest(prompt, completion);
        });
    });
}

// Updates or inserts the schedules of the answer, saves, and then searches the prompts touched for
// one scheduled today. Must run on the context's queue, with data present in the answer. Null
// sends the caller on to the fallback.
QMPrompt* QMSuggestedTemplateAndPromptManager::storeSchedules(
    const QMGraphQLAnswer& answer, platform::ManagedObjectContext& context)
{
    QList<QMPrompt*> collected;
    for (const QMContentScheduleRecord& record : dailyPromptSchedules(*answer.data)) {
        QMPromptSchedule* existing = QMPromptSchedule::existingScheduleWithId(record.id(), context);
        if (existing && existing->prompt()) {
            existing->update(record);
            QMPrompt* prompt = existing->prompt();
            if (const auto promptRecord = record.prompt()) {
                if (const std::optional<QString> content = promptRecord->content())
                    prompt->setContent(*content);
            }
            collected.append(prompt);
            continue;
        }
        QMPromptSchedule* inserted = QMPromptSchedule::insertSchedule(record, context);
        // insertSchedule returns nothing for a record without a date and may leave the schedule
        // without a prompt; neither can be today's prompt, so both are left out.
        if (inserted && inserted->prompt())
            collected.append(inserted->prompt());
    }
    // One save after the loop covers the inserted schedules and the contents set on existing
    // prompts.
    saveIfPossible(context);
    const QString today = QMPromptDay::dayString(m_environment.now());
    for (QMPrompt* prompt : collected) {
        for (const QString& day : QMPrompt::dateStringsForPrompt(*prompt)) {
            const std::optional<QDateTime> date = QMPromptDay::date(day);
            // Each day string is parsed and formatted again before the comparison, so both sides
            // have the formatter's spelling. A string that does not parse is passed over. The
            // first match wins.
            if (date && QMPromptDay::dayString(*date) == today)
                return prompt;
        }
    }
    return nullptr;
}

// Ends an answered request on the main queue in a fixed order: cache, request time, completion,
// busy flag. A completion that reads dailyPrompt() therefore sees the result, and one that asks
// again after a null result finds the flag set and waits.
void QMSuggestedTemplateAndPromptManager::finishDailyPromptRequest(QMPrompt* prompt, DailyPromptCompletion completion)
{
    std::weak_ptr<Shared> weak = m_shared;
    platform::DispatchQueue::main().async([weak, prompt, completion] {
        const std::shared_ptr<Shared> shared = weak.lock();
        QMSuggestedTemplateAndPromptManager* self = shared ? shared->owner.load() : nullptr;
        // An unchanged prompt is not assigned again, because each assignment calls the observers;
        // a background refresh that finds the same prompt stays silent.
        if (self && self->dailyPrompt() != prompt)
            self->setDailyPrompt(prompt);
        // Recorded without a prompt as well: the service did answer, so a day that has none does
        // not lead to a request on each call.
        if (self)
            self->m_environment.setLastPromptRequestDate(self->m_environment.now());
        if (!prompt)
            logDailyPromptError(QStringLiteral("Daily prompt was not found"));
        if (completion) {
            if (prompt)
                completion(prompt);
            else
                completion(error(DailyPromptFetchError::missingDailyPrompt));
        }
        if (self) {
            std::lock_guard lock(shared->mutex);
            shared->isCurrentlyFetchingPrompt = false;
        }
    });
}

// Reuses the prompt of the same month and day of 2020 and schedules it for today. The store is
// searched first, then the prompt-link lookup is used, whose in-flight and throttle rules apply: a
// throttled reference day answers null.
void QMSuggestedTemplateAndPromptManager::fetchFallbackPrompt(
    platform::ManagedObjectContext& context, PromptCompletion completion)
{
    const QDateTime now = m_environment.now();
    // 2020 is a leap year: every month and day, 29 February included, exists.
    const QDate sameDay2020(2020, now.date().month(), now.date().day());
    const QDateTime reference(sameDay2020, QTime(now.time().hour(), now.time().minute()), now.timeZone());
    if (!reference.isValid()) {
        completion(nullptr);
        return;
    }
    // Both day strings are fixed before the block is queued, so if midnight passes while the
    // request runs, the schedule still gets the day for which it was asked.
    const QString referenceDay = QMPromptDay::dayString(reference);
    const QString today = QMPromptDay::dayString(now);
    std::weak_ptr<Shared> weak = m_shared;
    platform::ManagedObjectContext* target = &context;
    context.perform([weak, target, referenceDay, today, completion] {
        // Not saved here: the main context's next save writes it.
        auto scheduleForToday = [target, today](QMPrompt* prompt) {
            // The new schedule ties the old prompt to today, so that lookups by day string, such
            // as the one in promptHasBeenAnswered, find it. It gets a fresh UUID because it does
            // not come from a record of the service.
            QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(target);
            schedule->setDate(today);
            schedule->setId(QMHyphenatedUUIDString());
            schedule->setPrompt(prompt);
        };
        QMPromptSchedule* stored = QMPromptSchedule::existingScheduleWithDateString(referenceDay, *target);
        if (stored && stored->prompt()) {
            QMPrompt* prompt = stored->prompt();
            scheduleForToday(prompt);
            completion(prompt);
            return;
        }
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || !shared->owner) {
            completion(nullptr);
            return;
        }
        shared->owner.load()->fetchPromptForDateString(
            referenceDay, *target, [scheduleForToday, completion](QMPrompt* prompt) {
                // Without a prompt no schedule is made; an empty one for today would be found by
                // later lookups and lead to no prompt.
                if (prompt)
                    scheduleForToday(prompt);
                completion(prompt);
            });
    });
}
