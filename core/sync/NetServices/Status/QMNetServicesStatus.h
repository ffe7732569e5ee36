#pragma once
// The status board: where the sync machinery reports how each network
// service is doing, and from which the user interface reads one summary.
// One lock guards the board, held only for single reads and writes. Changes
// are announced by QMNetServicesStatusChangedNotification (object: the
// board) on the main queue, at most once per 0.5 seconds; changes of the
// pause preference and of the user's sync opt-out announce themselves too.
// A board made while the user has opted out of sync starts disabled.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QHash>

#include <functional>
#include <memory>
#include <mutex>

class QM_PFBlockObserver;

inline const QString QMNetServicesStatusChangedNotification = QStringLiteral("QMNetServicesStatusChangedNotification");

class QMCORESYNC_EXPORT QMNetServicesStatus {
public:
    using Status = QMNetServicesStatusValue;

    struct Environment {
        // Whether a user is signed in (default: the shared net services hold
        // a session token).
        std::function<bool()> isSignedIn;
        // The date sync is paused until, when it is (default: the preference,
        // while it lies after the board's clock).
        std::function<std::optional<QDateTime>()> pausedUntil;
        // When the application last became active (default: temp prefs).
        std::function<QDateTime()> appResumeDate;
        // Whether the application is active; none in a process without one
        // (default: the installed app platform).
        std::function<std::optional<bool>()> isAppActive;
        // The dates of idle states, how long the application has been
        // active, and the ages in the log text (default: the wall clock).
        std::shared_ptr<QMClock> clock;
    };

    explicit QMNetServicesStatus(Environment environment = {});
    ~QMNetServicesStatus();
    QMNetServicesStatus(const QMNetServicesStatus&) = delete;
    QMNetServicesStatus& operator=(const QMNetServicesStatus&) = delete;

    void setAccountState(const Status& status);
    void setJournalState(const Status& status);
    void setMediaState(const Status& status);
    void setEntryUploadState(const Status& status);
    void setEntryDownloadState(const Status& status);
    void setErrorForAccount(const QMError& error);
    void setErrorForEntryUpload(const QMError& error);
    void setErrorForEntryDownload(const QMError& error);
    void clearErrorForAccount();
    void clearErrorForEntryUpload();
    void markAllServicesDisabled();
    void markAllServicesUnknown();
    void markAllServices(const Status& status);
    void markAllJuniperState(const Status& status);
    void setJuniperStatus(const Status& status, const QString& kind);

    void setEntryUploadCount(int count);
    void setMediaUploadCount(int count);
    void setMediaDownloadCount(int count);
    // Each one read and write under the lock.
    void addToEntryUploadCount(int delta);
    void addToMediaUploadCount(int delta);
    void addToMediaDownloadCount(int delta);

    Status statusForCurrentAccount() const;
    std::optional<QMError> accountError() const;
    Status juniperStatus(const QString& kind) const;
    int entryUploadCount() const;
    int mediaUploadCount() const;
    int mediaDownloadCount() const;
    Status summaryStatus() const;
    std::optional<QMError> summaryError() const;
    QString description() const;
    Status statusIgnoringEarlyTimeouts(const Status& status) const;

    // ---- Texts of the sync pane (QMNetServicesStatusBoardTexts.cpp) ----
    // Each from one fresh summaryStatus(); the counters one locked read each.
    QString localizedSummaryStatusString() const;
    // The summary's error sentence; empty without one.
    QString localizedSummaryDescriptionString() const;
    QString localizedDetailedSummaryStatusString() const;
    // The detailed line of any status, dated by the board's clock.
    QString localizedDetailedSummary(const Status& status) const;
    // "Sync paused until <time today | date>" or "... tomorrow"; empty
    // while sync is not paused.
    QString pausedUntilString(const QDateTime& date) const;
    // The label of the status stored for a record kind (paused while sync
    // is paused); empty for a kind without one. Holds the board's lock.
    QString localizedSummaryStatus(const QString& kind) const;
    // The span from `date` to `now` in its largest unit, hours or minutes,
    // in full words ("20 minutes", "48 hours").
    static QString daysAgoStringSinceUpdateDate(const QDateTime& date, const QDateTime& now);

    // The clock the board dates and ages its states by; the services that
    // report to it date theirs by it too.
    const std::shared_ptr<QMClock>& clock() const { return m_environment.clock; }

    // Notifications requested so far (each write that changes something).
    int notificationRequestCount() const;

private:
    enum Slot { account, journal, media, entryUpload, entryDownload, slotCount };
    void compareAndStore(Slot slot, const Status& status);
    void store(Slot slot, const Status& status);
    void requestNotification();
    void observeSyncSwitches();
    void setCounter(int QMNetServicesStatus::*counter, int value);
    void addToCounter(int QMNetServicesStatus::*counter, int delta);

    const Environment m_environment;
    mutable std::mutex m_lock;
    Status m_slots[slotCount];
    QHash<QString, Status> m_juniper;
    int m_entryUploadCount = 0;
    int m_mediaUploadCount = 0;
    int m_mediaDownloadCount = 0;
    int m_notificationRequests = 0;
    std::shared_ptr<QMBlockThrottle> m_throttle;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Kept for the board's lifetime.
    std::shared_ptr<QM_PFBlockObserver> m_pauseObserver;
    platform::ObserverToken m_optOutObservation;
};
