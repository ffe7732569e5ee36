#pragma once
// Keeps the customer-messaging service informed about the signed-in user
// while the user allows usage reporting (the core preference
// reportUsageMetrics): the attribute records when they have changed, and
// the first-launch and journal-created events. Without consent nothing is
// sent at all; without a signed-in user attributes are not sent and events
// raised with trackEvent wait in memory for the user.
//
// Records already handed over in this run are known by their hash and not
// sent again; a failed request is logged and not retried. Journal changes
// refresh the statistics once they have been quiet for 2 seconds.
//
// One instance per program, installed by the main application's
// composition. Main thread only (request completions only log).

#include "Quillmark/Marketing/QMXBrazeNetwork.h"
#include "Quillmark/Marketing/QMXBrazeRecords.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QMJournalsChangeHandler;
class QMJournalsObserver;
class QMPrefs;
class QM_PFBlockObserver;

namespace platform {
class ManagedObjectContext;
}

class QMXBrazeManager : public QObject {
    Q_OBJECT
public:
    enum RefreshOption { user = 1, stats = 2, settings = 4, all = 7 };

    struct Dependencies {
        std::function<platform::ManagedObjectContext*()> mainContext;
        // The current streak in days, handed to the completion later on the
        // main thread.
        std::function<void(std::function<void(qint64)>)> streak;
        // The consent and the daily-prompt preference live here.
        std::function<QMPrefs*()> prefs;
        QMXBrazeRecordSources sources;
        std::shared_ptr<QMXBrazeNetwork> network;
        // Quiet time before journal changes refresh the statistics.
        int statsDelayMilliseconds = 2000;

        // The shared data model, the shared streak calculator, the shared
        // preferences and the service keys.
        static Dependencies application();
    };

    explicit QMXBrazeManager(Dependencies dependencies, QObject* parent = nullptr);
    ~QMXBrazeManager() override;

    // The installed instance; an inert one (reported) when none is.
    static QMXBrazeManager& shared();
    static void setShared(std::shared_ptr<QMXBrazeManager> manager);

    // Applies reportUsageMetrics: starts reporting with a full refresh, or
    // stops it.
    void start();
    // Sent now with a signed-in user, else queued until one is there.
    void trackEvent(QMXBrazeEventName name);
    // Sent now, or dropped without consent or user.
    void trackEvents(const QList<QMXBrazeEventName>& names);

    // The handlers of what the manager watches.
    void journalsChanged();
    void refreshStats();
    void userWasUpdated();
    void remindersWasUpdated();

    // Returns at once; the records go out from the event loop.
    void refresh(int options);

    bool isStarted() const { return m_started; }
    const QList<QMXBrazeEventName>& enqueuedEventNames() const { return m_enqueuedEventNames; }

private:
    void stop();
    void startObserving();
    void refreshAttributes(int options);
    void sendAttributes(QList<std::shared_ptr<const QMXBrazeAttributes>> pending,
        std::optional<QMXBrazeAttributesStats> statsRecord, int options);
    bool consented() const;
    platform::ManagedObjectContext* context() const;

    Dependencies m_dependencies;
    std::shared_ptr<QMJournalsChangeHandler> m_journalsHandler;
    std::unique_ptr<QMJournalsObserver> m_journalObserver;
    std::shared_ptr<QM_PFBlockObserver> m_promptPreferencesObserver;
    std::shared_ptr<QM_PFBlockObserver> m_trackingPreferencesObserver;
    platform::ObserverToken m_userObserver;
    platform::ObserverToken m_remindersObserver;
    QTimer m_statsTimer;
    std::optional<std::size_t> m_lastUserHash;
    std::optional<std::size_t> m_lastStatsHash;
    std::optional<std::size_t> m_lastSettingsHash;
    QList<QMXBrazeEventName> m_enqueuedEventNames;
    bool m_started = false;
};
