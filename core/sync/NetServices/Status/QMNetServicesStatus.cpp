// The status board: each service's reported status under one lock, the summary for the interface,
// and change notifications.
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"

#include "core/model/Model/QMAppPlatform.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <algorithm>
#include <array>

namespace {

using Kind = QMNetServicesStatusValue::Kind;

// Collects the state of the sync services and reduces it to one status for display. The slot
// setters replace timeouts that say nothing about the service, store the value under m_lock and
// then request a notification, which a throttle passes on to the main queue. summaryStatus()
// answers for a missing sign-in or a pause first, and only then ranks a copy of the slots, where
// the lowest number wins. Counters and the statuses kept by kind share the lock but take no part
// in that ranking. The lock is released before the throttle is called.
int statusRank(const QMNetServicesStatusValue& status)
{
    switch (status.kind()) {
    case Kind::disabled:
        return 1;
    case Kind::error:
        // A fatal error goes ahead of an ordinary one, and both go ahead of any running work.
        return status.isFatalError() ? 2 : 3;
    case Kind::active:
        return 4;
    case Kind::uploading:
        return 5;
    case Kind::checking:
        return 6;
    case Kind::pending:
        return 7;
    case Kind::idle:
        // An idle status with a date beats one without, so the summary can show that date.
        return status.date() ? 8 : 9;
    case Kind::unknown:
        return 10;
    case Kind::paused:
        return 11;
    }
    // Reached only by a value outside the enumeration, which then ranks like unknown.
    return 10;
}

// Fills in only the functions the caller left empty, so a test can replace some and keep the rest.
QMNetServicesStatus::Environment withDefaults(QMNetServicesStatus::Environment environment)
{
    if (!environment.isSignedIn)
        environment.isSignedIn = [] {
            std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
            return services && services->signedIn();
        };
    // Must be set before the pause function below, which captures the clock by value.
    if (!environment.clock)
        environment.clock = QMClock::system();
    // The board's own clock decides whether a pause has run out, so a test
    // moving that clock sees the pause end.
    if (!environment.pausedUntil)
        environment.pausedUntil = [clock = environment.clock]() -> std::optional<QDateTime> {
            // The date is passed on only while the pause is in force, so a date left over from an
            // ended pause does not count.
            if (!QMBaseNetServices::syncPaused(*clock))
                return std::nullopt;
            return QMPrefs::shared().pauseSyncUntilDate();
        };
    if (!environment.appResumeDate)
        environment.appResumeDate = [] { return QMTempPrefs::shared().appResumeDate(); };
    if (!environment.isAppActive)
        environment.isAppActive = []() -> std::optional<bool> {
            if (std::shared_ptr<QMAppPlatformSupport> platform = QMAppPlatform::shared())
                return platform->isActive();
            // Without a platform object the answer is unknown, which the timeout filter does not
            // treat as being in the background.
            return std::nullopt;
        };
    return environment;
}

} // namespace

QMNetServicesStatus::QMNetServicesStatus(Environment environment)
    : m_environment(withDefaults(std::move(environment)))
{
    // The queued blocks hold a weak token and a plain pointer. They do not keep the board alive,
    // and they check the token before they touch the pointer.
    std::weak_ptr<bool> alive = m_alive;
    QMNetServicesStatus* self = this;
    m_throttle = QMBlockThrottle::create(
        platform::DispatchQueue::global(platform::QualityOfService::Utility), 0.5, [alive, self] {
            // The post is moved to the main queue, so observers that run on the posting thread are
            // called there. The token is checked inside this inner block because the board may go
            // away while it waits.
            platform::DispatchQueue::main().async([alive, self] {
                if (!alive.lock())
                    return;
                platform::NotificationCenter::defaultCenter().post(QMNetServicesStatusChangedNotification, self);
                QMLogVerbose("Net services status updated:%@", self->description());
            });
        });
    // Comes last because it requests a notification, which needs m_throttle to exist.
    observeSyncSwitches();
}

void QMNetServicesStatus::observeSyncSwitches()
{
    std::weak_ptr<bool> alive = m_alive;
    auto request = [alive, this] {
        if (alive.lock())
            requestNotification();
    };
    m_pauseObserver = QMPrefs::shared().addObserverForProperty(
        QStringLiteral("pauseSyncUntilDate"), nullptr, [request](QMPrefsAbstract*, const QString&) { request(); });
    // Carried out of the access block so that the slots are marked after the settings have been
    // let go.
    bool optedOut = false;
    QMSyncSettings::access([&](QMSyncSettings& settings) {
        m_optOutObservation = settings.addObserver(
            QStringLiteral("userHasOptedOutOfSync"), [request](const platform::KeyValueChange&) { request(); });
        optedOut = settings.userHasOptedOutOfSyncValue();
    });
    // The observation reports changes only; the value of now counts as one.
    requestNotification();
    // Only the value found at start marks the services here; a later change of the switch makes
    // the observer request a notification.
    if (optedOut)
        markAllServicesDisabled();
}

QMNetServicesStatus::~QMNetServicesStatus()
{
    // The token goes first, so a block that is already queued finds it expired. Cancelling then
    // drops work the throttle has not started.
    m_alive.reset();
    m_throttle->cancelScheduledWork();
}

// Passes on everything but a URL timeout error unchanged. A timeout becomes idle, dated now, if
// the application is inactive or has been active for less time than a request may take. It calls
// the environment's functions, so callers run it before taking m_lock.
QMNetServicesStatusValue QMNetServicesStatus::statusIgnoringEarlyTimeouts(const Status& status) const
{
    if (status.kind() != Kind::error || !status.errorValue()
        || !status.errorValue()->is(QMURLErrorDomain, QMURLErrorTimedOut))
        return status;
    // A request that timed out while the application was in the background,
    // or had only just come back, says nothing about the service.
    const std::optional<bool> active = m_environment.isAppActive();
    if (active && !*active)
        return Status::idle(m_environment.clock->now());
    const QDateTime resumed = m_environment.appResumeDate();
    // With no valid resume date the active time cannot be worked out, so the error stands.
    if (!resumed.isValid())
        return status;
    const QDateTime now = m_environment.clock->now();
    const double activeSeconds = static_cast<double>(resumed.msecsTo(now)) / 1000.0;
    // With a limit of 60 seconds, a resume 12.5 seconds ago turns the timeout into idle. After 60
    // seconds or more the request had its full time in the foreground, so the error is kept.
    if (activeSeconds >= QMURLSessionConfiguration::defaultConfiguration().timeoutIntervalForRequest)
        return status;
    QMSyncEngineLogDebug(
        "Ignoring timeout error because app has only been active for %@ seconds", static_cast<qint64>(activeSeconds));
    return Status::idle(now);
}

void QMNetServicesStatus::compareAndStore(Slot slot, const Status& status)
{
    const Status filtered = statusIgnoringEarlyTimeouts(status);
    {
        std::lock_guard lock(m_lock);
        // The filtered value is compared, not the one passed in. An equal status ends here without
        // a notification.
        if (m_slots[slot] == filtered)
            return;
        m_slots[slot] = filtered;
    }
    requestNotification();
}

// Unlike compareAndStore(), this requests a notification even when the value is unchanged. The
// entry upload and download errors use it, so a repeated failure is announced again.
void QMNetServicesStatus::store(Slot slot, const Status& status)
{
    const Status filtered = statusIgnoringEarlyTimeouts(status);
    {
        std::lock_guard lock(m_lock);
        m_slots[slot] = filtered;
    }
    requestNotification();
}

// Callers must have released m_lock, which is taken here for the counter. The throttle is called
// after that, because its work leads to description(), which needs the lock too.
void QMNetServicesStatus::requestNotification()
{
    {
        std::lock_guard lock(m_lock);
        ++m_notificationRequests;
    }
    m_throttle->scheduleWork();
}

void QMNetServicesStatus::setAccountState(const Status& status)
{
    compareAndStore(account, status);
}
void QMNetServicesStatus::setJournalState(const Status& status)
{
    compareAndStore(journal, status);
}
void QMNetServicesStatus::setMediaState(const Status& status)
{
    compareAndStore(media, status);
}
void QMNetServicesStatus::setEntryUploadState(const Status& status)
{
    compareAndStore(entryUpload, status);
}
void QMNetServicesStatus::setEntryDownloadState(const Status& status)
{
    compareAndStore(entryDownload, status);
}
void QMNetServicesStatus::setErrorForAccount(const QMError& error)
{
    setAccountState(Status::error(error));
}
void QMNetServicesStatus::setErrorForEntryUpload(const QMError& error)
{
    store(entryUpload, Status::error(error));
}
void QMNetServicesStatus::setErrorForEntryDownload(const QMError& error)
{
    store(entryDownload, Status::error(error));
}

void QMNetServicesStatus::clearErrorForAccount()
{
    // Only an error or disabled state is reset, so a call during normal work does not wipe the
    // account's status.
    const Kind kind = statusForCurrentAccount().kind();
    if (kind == Kind::error || kind == Kind::disabled)
        setAccountState(Status::of(Kind::unknown));
}

void QMNetServicesStatus::clearErrorForEntryUpload()
{
    setEntryUploadState(Status::of(Kind::unknown));
}
void QMNetServicesStatus::markAllServicesDisabled()
{
    markAllServices(Status::of(Kind::disabled));
}
void QMNetServicesStatus::markAllServicesUnknown()
{
    markAllServices(Status::of(Kind::unknown));
}

// Writes the status as given, with no timeout filter and no comparison, so it requests a
// notification each time.
void QMNetServicesStatus::markAllServices(const Status& status)
{
    {
        std::lock_guard lock(m_lock);
        for (Status& slot : m_slots)
            slot = status;
        // Cleared in the same locked step as the slots, so description() cannot show the new
        // statuses beside old counts.
        m_entryUploadCount = m_mediaUploadCount = m_mediaDownloadCount = 0;
    }
    // Takes m_lock itself, so the block above has to end first.
    markAllJuniperState(status);
    requestNotification();
}

void QMNetServicesStatus::markAllJuniperState(const Status& status)
{
    std::lock_guard lock(m_lock);
    // Only kinds already in the map are changed; others still read as unknown through
    // juniperStatus().
    for (auto it = m_juniper.begin(); it != m_juniper.end(); ++it)
        it.value() = status;
}

// Replaces any earlier status for the kind. It stores without requesting a notification.
void QMNetServicesStatus::setJuniperStatus(const Status& status, const QString& kind)
{
    const Status filtered = statusIgnoringEarlyTimeouts(status);
    std::lock_guard lock(m_lock);
    m_juniper.insert(kind, filtered);
}

// The pointer to member lets the three counters share one locked write followed by one request.
void QMNetServicesStatus::setCounter(int QMNetServicesStatus::*counter, int value)
{
    {
        std::lock_guard lock(m_lock);
        this->*counter = value;
    }
    requestNotification();
}

void QMNetServicesStatus::addToCounter(int QMNetServicesStatus::*counter, int delta)
{
    {
        std::lock_guard lock(m_lock);
        // Adding under the lock keeps concurrent changes from being lost. A negative delta counts
        // down, 3 and -1 giving 2, and the result is not clamped.
        this->*counter += delta;
    }
    requestNotification();
}

void QMNetServicesStatus::setEntryUploadCount(int count)
{
    setCounter(&QMNetServicesStatus::m_entryUploadCount, count);
}
void QMNetServicesStatus::setMediaUploadCount(int count)
{
    setCounter(&QMNetServicesStatus::m_mediaUploadCount, count);
}
void QMNetServicesStatus::setMediaDownloadCount(int count)
{
    setCounter(&QMNetServicesStatus::m_mediaDownloadCount, count);
}
void QMNetServicesStatus::addToEntryUploadCount(int delta)
{
    addToCounter(&QMNetServicesStatus::m_entryUploadCount, delta);
}
void QMNetServicesStatus::addToMediaUploadCount(int delta)
{
    addToCounter(&QMNetServicesStatus::m_mediaUploadCount, delta);
}
void QMNetServicesStatus::addToMediaDownloadCount(int delta)
{
    addToCounter(&QMNetServicesStatus::m_mediaDownloadCount, delta);
}

QMNetServicesStatusValue QMNetServicesStatus::statusForCurrentAccount() const
{
    std::lock_guard lock(m_lock);
    return m_slots[account];
}

std::optional<QMError> QMNetServicesStatus::accountError() const
{
    const Status status = statusForCurrentAccount();
    return status.kind() == Kind::error ? status.errorValue() : std::nullopt;
}

QMNetServicesStatusValue QMNetServicesStatus::juniperStatus(const QString& kind) const
{
    std::lock_guard lock(m_lock);
    // A kind that was never set reads as unknown, and the lookup does not add it to the map.
    return m_juniper.value(kind, Status::of(Kind::unknown));
}

int QMNetServicesStatus::entryUploadCount() const
{
    std::lock_guard lock(m_lock);
    return m_entryUploadCount;
}

int QMNetServicesStatus::mediaUploadCount() const
{
    std::lock_guard lock(m_lock);
    return m_mediaUploadCount;
}

int QMNetServicesStatus::mediaDownloadCount() const
{
    std::lock_guard lock(m_lock);
    return m_mediaDownloadCount;
}

// Counts requests, not posts: several requests may be merged by the throttle into one
// notification.
int QMNetServicesStatus::notificationRequestCount() const
{
    std::lock_guard lock(m_lock);
    return m_notificationRequests;
}

QMNetServicesStatusValue QMNetServicesStatus::summaryStatus() const
{
    const std::optional<QMError> error = accountError();
    const bool code9 = error && QMSyncErrorIs(*error, QMSyncError::credentialsProblem);
    // A credentials error on the account is let through even when signed out, so that the ranking
    // can show it in place of the plain "not signed in" error.
    if (!m_environment.isSignedIn() && !code9)
        return Status::error(QMSyncErrorMake(QMSyncError::notSignedIn));
    // A pause is answered before the board is looked at, so it also hides errors held in the
    // slots.
    if (const std::optional<QDateTime> until = m_environment.pausedUntil())
        return Status::paused(*until);

    // Copied under the lock so that ranking and logging work on one consistent state without
    // holding it.
    std::array<Status, slotCount> board;
    {
        std::lock_guard lock(m_lock);
        std::copy(std::begin(m_slots), std::end(m_slots), board.begin());
    }
    // Best first; among equals the later slot wins, except dated idles
    // (most recent first) and paused board (slot order kept).
    size_t best = 0;
    // For ranks 8, 4, 4, 10 the choice moves from index 0 to 1, then to 2 because the later equal
    // wins, and stays there.
    for (size_t i = 1; i < board.size(); ++i) {
        const int rank = statusRank(board[i]);
        const int bestRank = statusRank(board[best]);
        if (rank < bestRank) {
            best = i;
        } else if (rank == bestRank) {
            if (rank == 8) {
                // Rank 8 is given only to an idle status with a date, so both dates exist. Equal
                // dates keep the earlier slot.
                if (*board[i].date() > *board[best].date())
                    best = i;
            } else if (rank == 11) {
                QMLogDebug(
                    "Unexpected sync value encountered: %@, %@", board[best].description(), board[i].description());
            } else {
                best = i;
            }
        }
    }
    const Status& top = board[best];
    if (top.kind() == Kind::uploading) {
        // Adds up every uploading slot, not just the winner: counts of 3 and 2 are shown as
        // uploading 5. Slots in other states add nothing.
        int total = 0;
        for (const Status& slot : board)
            if (slot.kind() == Kind::uploading)
                total += slot.count();
        return Status::uploading(total);
    }
    // Checking is shown as idle without a date, though it ranks ahead of pending and idle slots.
    if (top.kind() == Kind::checking)
        return Status::idle();
    return top;
}

std::optional<QMError> QMNetServicesStatus::summaryError() const
{
    // Works from the summary, so a missing sign-in is reported as an error, while a pause gives
    // none even if a slot holds one.
    const Status summary = summaryStatus();
    return summary.kind() == Kind::error ? summary.errorValue() : std::nullopt;
}

QString QMNetServicesStatus::description() const
{
    // The clock is read before the lock is taken, and the same moment is used for all slots. One
    // lock then covers the whole text, so its parts belong together.
    const QDateTime now = m_environment.clock->now();
    std::lock_guard lock(m_lock);
    return QStringLiteral("<QMNetServicesStatus> (Account: ") + m_slots[account].description(now)
        + QStringLiteral(", Journals: ") + m_slots[journal].description(now) + QStringLiteral(" Media: (u:")
        + QString::number(m_mediaUploadCount) + QStringLiteral(", d:") + QString::number(m_mediaDownloadCount)
        + QStringLiteral("), Entry: (u: ") + QString::number(m_entryUploadCount) + QLatin1Char('-')
        + m_slots[entryUpload].description(now) + QStringLiteral(", d: ") + m_slots[entryDownload].description(now)
        + QLatin1Char(')');
}
