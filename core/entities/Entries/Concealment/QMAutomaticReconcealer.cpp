// Reconcealing revealed entries after inactivity: the one-shot timer started on resigning active
// and cancelled on return.
#include "core/entities/Entries/Concealment/QMAutomaticReconcealer.h"

#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"

QMAutomaticReconcealer& QMAutomaticReconcealer::shared()
{
    // Allocated once and not deleted, so the destructor does not run for the shared instance at
    // process exit.
    static QMAutomaticReconcealer* const reconcealer = new QMAutomaticReconcealer;
    return *reconcealer;
}

QMAutomaticReconcealer::~QMAutomaticReconcealer()
{
    // The observer callbacks capture this, so they are released before the members go away.
    for (platform::ObserverToken& token : m_tokens)
        token.reset();
    if (m_timer)
        m_timer->invalidate();
}

QPointer<QMBlockTimer> QMAutomaticReconcealer::timer() const
{
    return m_timer;
}

void QMAutomaticReconcealer::setTimer(QPointer<QMBlockTimer> timer)
{
    m_timer = timer;
}

void QMAutomaticReconcealer::start()
{
    // Registered tokens mark a started instance. Registering twice would run both handlers two
    // times per notification.
    if (!m_tokens.empty())
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(QMApplicationDidResignActiveNotification, nullptr, {},
        [this](const platform::Notification& n) { appMovedToBackground(n); }));
    m_tokens.push_back(center.addObserver(QMApplicationWillBecomeActiveNotification, nullptr, {},
        [this](const platform::Notification& n) { appMovedToForeground(n); }));
}

void QMAutomaticReconcealer::scheduleReconceal()
{
    // setTimer only stores the pointer, so the old timer must be invalidated here or it would
    // still fire and post on its own schedule.
    if (QPointer<QMBlockTimer> current = timer())
        current->invalidate();
    // The block captures nothing and only posts; the concealed journals manager does the
    // concealing in its reset().
    setTimer(QMBlockTimer::scheduledTimerWithTimeInterval(
        reconcealInterval, [] { platform::NotificationCenter::defaultCenter().post(shouldReconcealAllEntries); }));
}

void QMAutomaticReconcealer::appMovedToBackground(const platform::Notification&)
{
    scheduleReconceal();
}

void QMAutomaticReconcealer::appMovedToForeground(const platform::Notification&)
{
    // Leaving at 0 s and returning at 6 s cancels the timer. Leaving again at 7 s starts a full 10
    // s, so concealing comes at 17 s.
    if (QPointer<QMBlockTimer> current = timer())
        current->invalidate();
    setTimer(nullptr);
}
