#pragma once
// The system's one client of the content service. It finds the daily prompt
// (in the store, else from the service, else the prompt of the same month
// and day of 2020), finds prompts by identifier or day string for prompt
// links, and refreshes the suggested-template gallery.
//
// Threads: the daily-prompt state belongs to the main queue; every callback
// of the daily prompt and every answer of the service arrives there. The
// prompt lookups may be called on the given context's queue; their
// callbacks run at once when the answer is local, else on the main queue.
// Requests for the same identifier or day string in flight are sent once
// (a later call is re-run two seconds later); each is throttled for 12 hours
// after the service answered it (not after a failed request). The daily
// prompt is requested at most once per 12 hours across processes
// (lastPromptRequestDate).
//
// Without a content-service address (Secrets::contentServiceURL) every
// request fails with QMGraphQLClientErrorDomain `unavailable`.

#include "qmcoreentities_export.h"
#include "core/entities/Templates/QMDayChangeNotifier.h"
#include "core/entities/Templates/QMGraphQLClient.h"
#include "core/foundation/Dates/QMDateFormatter.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMPrompt;
struct QMGraphQLAnswer;

class QMCOREENTITIES_EXPORT QMSuggestedTemplateAndPromptManager {
public:
    enum class DailyPromptFetchError {
        // Nothing stored for today and the service answered less than 12 hours ago.
        fetchedPromptTooRecently = 0,
        // The service answered but no prompt for today was found, not even
        // the 2020 fall-back (or there was no data model).
        missingDailyPrompt = 1,
    };
    static QMError error(DailyPromptFetchError code);

    // Everything the manager takes from its surroundings.
    struct Environment {
        // The main-queue context of the shared data model; null when there
        // is none.
        std::function<platform::ManagedObjectContext*()> mainContext;
        std::function<QDateTime()> now;
        // Runs a block on the main queue after a delay in seconds.
        std::function<void(double seconds, std::function<void()> block)> afterOnMain;
        std::function<QDateTime()> lastPromptRequestDate;
        std::function<void(const QDateTime&)> setLastPromptRequestDate;
        // The GraphQL endpoint ("<content service>/api/graphcms").
        QUrl endpoint;
        // The day-change notification's clock, zone and timers (it calls
        // resetDailyPrompt; armed by the first daily-prompt request); none:
        // the instance does not follow day changes.
        std::optional<QMDayChangeNotifier::Environment> dayChanges;
    };
    static Environment defaultEnvironment();
    // "<origin>/api/graphcms"; empty for an empty or invalid origin.
    static QUrl endpointForServiceURL(const QString& origin);

    using PromptCompletion = std::function<void(QMPrompt*)>;
    using DailyPromptCompletion = std::function<void(QMResult<QMPrompt*>)>;

    // The shared instance. Its gallery context is a private context of the
    // shared data model, made when the gallery is first refreshed.
    static QMSuggestedTemplateAndPromptManager& manager();
    // An instance that writes suggested templates into `templateContext`.
    explicit QMSuggestedTemplateAndPromptManager(
        platform::ManagedObjectContext& templateContext, Environment environment = defaultEnvironment());
    ~QMSuggestedTemplateAndPromptManager();
    QMSuggestedTemplateAndPromptManager(const QMSuggestedTemplateAndPromptManager&) = delete;
    QMSuggestedTemplateAndPromptManager& operator=(const QMSuggestedTemplateAndPromptManager&) = delete;

    // Whether a content-service address is set; without one every request
    // fails with `unavailable`.
    bool isAvailable() const { return m_client->endpoint().isValid() && !m_client->endpoint().isEmpty(); }

    // The shared day formatter ("yyyy-MM-dd", POSIX locale, device zone).
    static const QMDateFormatter& graphCMSFormatter();
    // lastDismissTodaysPromptDate lies in today.
    static bool isDailyPromptDismissed();

    // Today's prompt once known. Read and write on the main queue. Every
    // assignment is announced to the observers.
    QMPrompt* dailyPrompt() const;
    void setDailyPrompt(QMPrompt* prompt);
    // `observer` runs on every assignment with the new value; the returned
    // number removes it.
    int addDailyPromptObserver(std::function<void(QMPrompt*)> observer);
    void removeDailyPromptObserver(int token);

    // ---- Daily prompt ----

    // The primary form: success with the prompt, or a DailyPromptFetchError,
    // or the client's error. Any thread; the completion runs exactly once,
    // on the main queue.
    void fetchDailyPromptIfNeeded(DailyPromptCompletion completion);
    // Logs a failure ("Error fetching daily prompt: …") and answers null.
    void fetchDailyPromptIfNeededWithCompletion(PromptCompletion completion);
    // Clears the cached prompt and fetches it anew into the shared instance;
    // the day-change handler.
    void resetDailyPrompt();
    // Whether the prompt's schedule of the day of `date` was answered.
    bool promptHasBeenAnswered(QMPrompt& prompt, const QDateTime& date);
    // Whether the shared instance's daily prompt (fetched when needed) has
    // been answered today; false, with the error logged, when there is none.
    // The completion runs once, on the main queue.
    void promptHasBeenAnsweredForToday(std::function<void(bool)> completion);

    // ---- Prompt links ----

    void fetchPromptForPromptID(
        const QString& promptID, platform::ManagedObjectContext& context, PromptCompletion completion);
    // `context` must be a main-queue context: an answer is applied to it on
    // the main queue. EN DASHes in `dayString` count as hyphens.
    void fetchPromptForDateString(
        const QString& dayString, platform::ManagedObjectContext& context, PromptCompletion completion);

    // ---- Gallery ----

    // Fetches the gallery and applies it to the template context; the
    // completion (optional) runs once on the main queue afterwards, whatever
    // the outcome.
    void updateSuggestedTemplates(std::function<void()> completion = {});
    // Applies an AllTemplates answer inside the template context's
    // perform-and-wait block, and saves.
    void applySuggestedTemplates(const QMGraphQLAnswer& answer);

private:
    struct Shared;

    QMSuggestedTemplateAndPromptManager(platform::ManagedObjectContext* templateContext, Environment environment);

    void followDayChanges();
    void fetchPrompts(const QString& afterDay, int fetchCount, DailyPromptCompletion completion);
    void finishDailyPromptRequest(QMPrompt* prompt, DailyPromptCompletion completion);
    void fetchFallbackPrompt(platform::ManagedObjectContext& context, PromptCompletion completion);
    // Whether a prompt-link request for `key` goes out now. Otherwise
    // `lookup` is asked again after the in-flight wait, or the completion
    // answers none when the key is throttled.
    using PromptLookup = void (QMSuggestedTemplateAndPromptManager::*)(
        const QString&, platform::ManagedObjectContext&, PromptCompletion);
    bool admitPromptLink(QStringList& inFlight, const QHash<QString, QDateTime>& answered, const QString& key,
        platform::ManagedObjectContext& context, const PromptCompletion& completion, PromptLookup lookup);
    QMPrompt* storeSchedules(const QMGraphQLAnswer& answer, platform::ManagedObjectContext& context);
    platform::ManagedObjectContext* templateContext();

    Environment m_environment;
    std::unique_ptr<QMGraphQLClient> m_client;
    platform::ManagedObjectContext* m_templateContext = nullptr;
    std::unique_ptr<platform::ManagedObjectContext> m_ownTemplateContext;
    std::mutex m_templateContextMutex;
    // Outlives the instance for blocks still queued when it goes.
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QMDayChangeNotifier> m_dayChanges;
};

inline const QMErrorDomainOf<QMSuggestedTemplateAndPromptManager::DailyPromptFetchError> QMDailyPromptFetchErrorDomain
    = QStringLiteral("QMSuggestedTemplateAndPromptManager.DailyPromptFetchError");
