#pragma once
// Conceals every revealed entry again once the application has stayed
// inactive for reconcealInterval seconds: resigning active starts a one-shot
// timer that posts shouldReconcealAllEntries; becoming active again before
// it fires cancels it. Main thread only (the timer runs on the main event
// loop).

#include "qmcoreentities_export.h"
#include "core/foundation/Scheduling/QMBlockTimer.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QPointer>
#include <QString>

#include <vector>

// Posted by the application (no sender needed) when it stops and when it is
// about to become the active application.
inline const QString QMApplicationDidResignActiveNotification
    = QStringLiteral("NSApplicationDidResignActiveNotification");
inline const QString QMApplicationWillBecomeActiveNotification
    = QStringLiteral("NSApplicationWillBecomeActiveNotification");

class QMCOREENTITIES_EXPORT QMAutomaticReconcealer {
public:
    static constexpr double reconcealInterval = 10.0;

    // Created on first use (on the main thread).
    static QMAutomaticReconcealer& shared();

    QMAutomaticReconcealer() = default;
    virtual ~QMAutomaticReconcealer();
    QMAutomaticReconcealer(const QMAutomaticReconcealer&) = delete;
    QMAutomaticReconcealer& operator=(const QMAutomaticReconcealer&) = delete;

    // The pending (or last fired) timer; null when none.
    virtual QPointer<QMBlockTimer> timer() const;
    virtual void setTimer(QPointer<QMBlockTimer> timer);

    // Observes the application's resign-active and become-active
    // notifications from any sender. Called once at launch; later calls do
    // nothing.
    virtual void start();
    // Replaces any pending timer with a new one of reconcealInterval.
    virtual void scheduleReconceal();

    // Notification targets.
    virtual void appMovedToBackground(const platform::Notification& notification);
    virtual void appMovedToForeground(const platform::Notification& notification);

private:
    QPointer<QMBlockTimer> m_timer;
    std::vector<platform::ObserverToken> m_tokens;
};
