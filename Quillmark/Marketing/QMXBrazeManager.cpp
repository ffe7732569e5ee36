// Keeping the customer-messaging service informed of the signed-in user while usage reporting is
// allowed.
#include "Quillmark/Marketing/QMXBrazeManager.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Journals/QMJournalsObserver.h"
#include "core/entities/ModelExtensions/QMStreakCalculator.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/SharedObjects.h"

#include <QPointer>

#include <mutex>

namespace {

// The mutex guards the slot below. As a function-local static it is built on first use, so it is
// ready even for a call made while other statics are still being set up.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out the slot itself, not a copy, so callers must hold sharedMutex() for as long as they
// use the reference.
std::shared_ptr<QMXBrazeManager>& sharedSlot()
{
    static std::shared_ptr<QMXBrazeManager> slot;
    return slot;
}

platform::Executor mainExecutor()
{
    return platform::DispatchQueue::main().executor();
}

// The journal-created and other events: logged only when they fail.
void logTrackOutcome(bool accepted)
{
    if (!accepted)
        QMXLogError("[Braze] Request failed");
}

} // namespace

// The context, streak and preferences are functions, so they are looked up at each use and may be
// missing at one call and there at the next. The record sources and the network client are built
// once, here.
QMXBrazeManager::Dependencies QMXBrazeManager::Dependencies::application()
{
    Dependencies dependencies;
    // The pointer owns nothing, and it is null while there is no shared model.
    dependencies.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    dependencies.streak = [](std::function<void(qint64)> completion) {
        const std::shared_ptr<QMStreakCalculator> calculator = QMStreakCalculator::shared();
        // Without a calculator the completion runs at once with 0, so the other statistics still
        // go out.
        if (!calculator) {
            completion(0);
            return;
        }
        // The result is passed on through the main queue because the completion goes on to change
        // the manager's hashes, which belong to the main thread.
        calculator->calculateStreak(std::nullopt, QMClock::currentDateLocal(), [completion](qint64 streak) {
            platform::DispatchQueue::main().async([completion, streak] { completion(streak); });
        });
    };
    dependencies.prefs = []() -> QMPrefs* { return &QMXPrefs::sharedPrefs(); };
    dependencies.sources = QMXBrazeRecordSources::system();
    dependencies.network = std::make_shared<QMXBrazeNetwork>();
    return dependencies;
}

// Construction watches the consent preference but reports nothing yet; start() has to be called,
// or the preference has to change. This observer is not touched by stop(), which is how consent
// given later can start reporting again.
QMXBrazeManager::QMXBrazeManager(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    m_statsTimer.setSingleShot(true);
    m_statsTimer.setInterval(m_dependencies.statsDelayMilliseconds);
    connect(&m_statsTimer, &QTimer::timeout, this, &QMXBrazeManager::refreshStats);
    if (QMPrefs* prefs = m_dependencies.prefs ? m_dependencies.prefs() : nullptr) {
        // The callback may still be held by the preferences when the manager is gone, so it keeps
        // a guarded pointer, which turns null on destruction.
        QPointer<QMXBrazeManager> weakSelf = this;
        m_trackingPreferencesObserver = prefs->addObserverForProperty(
            QStringLiteral("reportUsageMetrics"), [weakSelf](QMPrefsAbstract*, const QString&) {
                if (weakSelf)
                    weakSelf->start();
            });
    }
}

QMXBrazeManager::~QMXBrazeManager()
{
    stop();
}

// The lock covers only the lookup. The returned reference lasts as long as the slot, or another
// owner, keeps the instance, so it should not be held across setShared().
QMXBrazeManager& QMXBrazeManager::shared()
{
    std::lock_guard lock(sharedMutex());
    if (sharedSlot())
        return *sharedSlot();
    platform::sharedObjectMissing("QMXBrazeManager::shared()");
    // Inert: no context, no consent, so it never sends.
    static auto* fallback = new QMXBrazeManager(Dependencies {});
    return *fallback;
}

// If the slot was the last owner, the previous instance is destroyed here with the mutex held. Its
// destructor must therefore not call shared() or setShared(), since the mutex is not recursive.
void QMXBrazeManager::setShared(std::shared_ptr<QMXBrazeManager> manager)
{
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(manager);
}

// Reads the preference afresh on every call, and missing preferences count as a refusal.
bool QMXBrazeManager::consented() const
{
    QMPrefs* prefs = m_dependencies.prefs ? m_dependencies.prefs() : nullptr;
    return prefs && prefs->reportUsageMetrics();
}

platform::ManagedObjectContext* QMXBrazeManager::context() const
{
    return m_dependencies.mainContext ? m_dependencies.mainContext() : nullptr;
}

// Runs again whenever the consent observer fires, so it has to bear repetition: registrations are
// replaced, and records whose hash is unchanged are not sent twice.
void QMXBrazeManager::start()
{
    if (consented()) {
        QMXLogInfo("[Braze] Started!");
        startObserving();
        refresh(all);
    } else {
        QMXLogInfo("[Braze] User has opted out of tracking. Skipping Braze SDK setup");
        stop();
    }
}

void QMXBrazeManager::startObserving()
{
    // A second start replaces the registrations of the first.
    stop();
    // Set after stop(), which clears the flag.
    m_started = true;
    // Without a context just the journal observation is left out; the other observers are still
    // registered, and a later start() tries again.
    if (platform::ManagedObjectContext* mainContext = context()) {
        m_journalsHandler = std::make_shared<QMJournalsChangeHandler>();
        QPointer<QMXBrazeManager> weakSelf = this;
        // The change is moved to the main queue because journalsChanged() starts a QTimer, which
        // must be started on its own thread. The pointer is tested there, after the hop, since the
        // manager may go in between.
        m_journalsHandler->journalsChanged = [weakSelf] {
            platform::DispatchQueue::main().async([weakSelf] {
                if (weakSelf)
                    weakSelf->journalsChanged();
            });
        };
        m_journalObserver = std::make_unique<QMJournalsObserver>(*mainContext, m_journalsHandler);
    } else {
        QMXLogError("[Braze] Error: mainContext Unavailable");
    }
    QPointer<QMXBrazeManager> weakSelf = this;
    m_userObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMNotificationName::userWasUpdated, nullptr, mainExecutor(), [weakSelf](const platform::Notification&) {
            if (weakSelf)
                weakSelf->userWasUpdated();
        });
    m_remindersObserver = platform::DistributedNotificationCenter::defaultCenter().addObserver(
        QuillmarkRemindersDidChangeNotification, mainExecutor(), [weakSelf](const platform::DistributedNotification&) {
            if (weakSelf)
                weakSelf->remindersWasUpdated();
        });
    // This is a separate function from m_dependencies.prefs and may be empty on its own; calling
    // an empty std::function would throw.
    if (m_dependencies.sources.prefs) {
        m_promptPreferencesObserver = m_dependencies.sources.prefs().addObserverForProperty(
            QStringLiteral("shouldShowDailyPrompt"), [weakSelf](QMPrefsAbstract*, const QString&) {
                if (weakSelf)
                    weakSelf->refresh(settings);
            });
    }
}

// Ends the observers and a pending statistics refresh, but keeps the hashes, the queued events and
// the consent observer. A refresh already posted to the event loop is not cancelled; it is halted
// by the consent test in refreshAttributes().
void QMXBrazeManager::stop()
{
    m_started = false;
    m_userObserver.reset();
    m_remindersObserver.reset();
    m_promptPreferencesObserver.reset();
    m_journalObserver.reset();
    m_journalsHandler.reset();
    m_statsTimer.stop();
}

// Starting a running QTimer restarts it. With the default 2000 ms, changes at 0, 1.5 and 3 seconds
// give a single refresh at 5 seconds.
void QMXBrazeManager::journalsChanged()
{
    // A burst of changes makes one refresh, after the last.
    m_statsTimer.start();
}

void QMXBrazeManager::refreshStats()
{
    refresh(stats);
}

// An update that leaves no signed-in user changes nothing, so the queued events go on waiting.
void QMXBrazeManager::userWasUpdated()
{
    platform::ManagedObjectContext* mainContext = context();
    if (!mainContext || !QMUser::currentUserInContext(*mainContext))
        return;
    refresh(user | settings);
    // The queue is emptied before sending. If consent is missing, trackEvents() drops the names
    // and they do not return to the queue.
    const QList<QMXBrazeEventName> names = m_enqueuedEventNames;
    m_enqueuedEventNames.clear();
    trackEvents(names);
}

void QMXBrazeManager::remindersWasUpdated()
{
    refresh(settings);
}

// Calls are not merged: two calls give two passes, and the second finds the hashes of the first
// and adds nothing unless a record has changed.
void QMXBrazeManager::refresh(int options)
{
    QPointer<QMXBrazeManager> weakSelf = this;
    QTimer::singleShot(0, this, [weakSelf, options] {
        if (weakSelf)
            weakSelf->refreshAttributes(options);
    });
}

// First half of a refresh: it collects the user record and the statistics, then hands over to
// sendAttributes(). The split exists because the streak may arrive later, and all records of one
// refresh are to share one request.
void QMXBrazeManager::refreshAttributes(int options)
{
    // Consent is asked again: it may have been withdrawn since the refresh
    // was asked for.
    if (!consented())
        return;
    QList<std::shared_ptr<const QMXBrazeAttributes>> pending;
    if (options & user) {
        if (std::optional<QMXBrazeAttributesUser> record = QMXBrazeRecordBuilders::userAttributes(context())) {
            const std::size_t hash = record->messageHash();
            // The stored hash starts empty, which differs from any value, so the first record is
            // always taken. The hash is kept when the record is queued, not when the service
            // accepts it. It covers the user identifier, so another user's record counts as
            // changed.
            if (m_lastUserHash != hash) {
                pending.append(std::make_shared<QMXBrazeAttributesUser>(*record));
                m_lastUserHash = hash;
            }
        }
    }
    if (options & stats) {
        std::optional<QMXBrazeAttributesStats> record = QMXBrazeRecordBuilders::statsAttributesWithoutStreak(context());
        if (record && m_dependencies.streak) {
            QPointer<QMXBrazeManager> weakSelf = this;
            // The collected records travel inside the callback, which moves them out, so the
            // completion should run once only.
            m_dependencies.streak([weakSelf, pending, record, options](qint64 streak) mutable {
                if (!weakSelf)
                    return;
                record->streak = streak;
                weakSelf->sendAttributes(std::move(pending), record, options);
            });
            return;
        }
        sendAttributes(std::move(pending), record, options);
        return;
    }
    sendAttributes(std::move(pending), std::nullopt, options);
}

// Second half of a refresh, run directly or from the streak callback. The statistics are compared
// here, not earlier, because their hash includes the streak.
void QMXBrazeManager::sendAttributes(QList<std::shared_ptr<const QMXBrazeAttributes>> pending,
    std::optional<QMXBrazeAttributesStats> statsRecord, int options)
{
    if (statsRecord) {
        const std::size_t hash = statsRecord->messageHash();
        if (m_lastStatsHash != hash) {
            pending.append(std::make_shared<QMXBrazeAttributesStats>(*statsRecord));
            m_lastStatsHash = hash;
        }
    }
    if ((options & settings) && m_dependencies.sources.prefs) {
        if (std::optional<QMXBrazeAttributesSettings> record
            = QMXBrazeRecordBuilders::settingsAttributes(context(), m_dependencies.sources)) {
            const std::size_t hash = record->messageHash();
            if (m_lastSettingsHash != hash) {
                pending.append(std::make_shared<QMXBrazeAttributesSettings>(*record));
                m_lastSettingsHash = hash;
            }
        }
    }
    // Tested before the system record is added: that record carries the current time and would
    // differ at every refresh. It goes along with a changed record but never causes a request
    // alone.
    if (pending.isEmpty() || !m_dependencies.network)
        return;
    if (m_dependencies.sources.prefs) {
        if (std::optional<QMXBrazeSystemAttributes> system
            = QMXBrazeRecordBuilders::systemAttributes(context(), m_dependencies.sources))
            pending.append(std::make_shared<QMXBrazeSystemAttributes>(*system));
    }
    QMXBrazeMessages messages;
    for (const std::shared_ptr<const QMXBrazeAttributes>& record : pending)
        messages.append(record);
    // The completion runs on a worker thread, so it captures nothing of the manager.
    m_dependencies.network->track(messages, std::nullopt, [](bool accepted) {
        if (accepted)
            QMXLogInfo("[Braze] Successfully submitted attributes");
        else
            QMXLogError("[Braze] Request failed");
    });
}

// Consent plays no part in queueing; it is asked when the names are sent.
void QMXBrazeManager::trackEvent(QMXBrazeEventName name)
{
    platform::ManagedObjectContext* mainContext = context();
    if (mainContext && QMUser::currentUserInContext(*mainContext))
        trackEvents({ name });
    else
        m_enqueuedEventNames.append(name);
}

void QMXBrazeManager::trackEvents(const QList<QMXBrazeEventName>& names)
{
    if (!consented() || !m_dependencies.network)
        return;
    platform::ManagedObjectContext* mainContext = context();
    QMUser* current = mainContext ? QMUser::currentUserInContext(*mainContext) : nullptr;
    // Also empty for a user whose identifier is empty, and then the events are dropped.
    const std::optional<QString> externalID = QMXBrazeRecordBuilders::externalUserID(current);
    if (!externalID)
        return;
    // The time is read when the event is built, so an event that waited in the queue bears the
    // time of sending.
    const std::function<QDateTime()> now
        = m_dependencies.sources.now ? m_dependencies.sources.now : [] { return QMClock::currentDateUtc(); };
    QMXBrazeMessages messages;
    for (const QMXBrazeEvent& event : QMXBrazeRecordBuilders::events(names, *externalID, now))
        messages.append(std::make_shared<QMXBrazeEvent>(event));
    // Passing no attributes leaves that key out of the body. The plain function holds no state,
    // which suits a call from a worker thread.
    m_dependencies.network->track(std::nullopt, messages, &logTrackOutcome);
}
