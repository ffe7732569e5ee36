// The process-only settings: the shared instance, its event-loop timers, the resume date and self-
// expiring switches.
#include "core/foundation/Preferences/QMTempPrefs.h"

#include "platform/foundation/SharedObjects.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {

// A QTimer living on the thread that made it. The action is checked against
// an atomic flag, so invalidate() from any thread stops it for certain even
// when the timer's own thread has already queued the timeout.
class EventLoopTimer final : public QMTempPrefsTimer {
public:
    EventLoopTimer(std::chrono::milliseconds delay, std::function<void()> action)
        : m_valid(std::make_shared<std::atomic<bool>>(true))
        , m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [valid = m_valid, action = std::move(action)] {
            // A fired one-shot timer is no longer valid, as on the platform.
            if (valid->exchange(false))
                action();
        });
        m_timer->start(delay);
    }

    ~EventLoopTimer() override
    {
        m_valid->store(false);
        if (QThread::currentThread() == m_timer->thread())
            delete m_timer;
        else
            m_timer->deleteLater();
    }

    void invalidate() override
    {
        if (!m_valid->exchange(false))
            return;
        if (QThread::currentThread() == m_timer->thread())
            m_timer->stop();
        else
            QMetaObject::invokeMethod(m_timer, &QTimer::stop, Qt::QueuedConnection);
    }

    bool isValid() const override { return m_valid->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_valid;
    QTimer* m_timer;
};

std::mutex g_sharedMutex;
std::vector<std::shared_ptr<QMTempPrefs>>& allShared()
{
    static auto* instances = new std::vector<std::shared_ptr<QMTempPrefs>>;
    return *instances;
}
std::atomic<QMTempPrefs*> g_shared { nullptr };

} // namespace

QMTempPrefs& QMTempPrefs::shared()
{
    if (QMTempPrefs* current = g_shared.load())
        return *current;
    platform::sharedObjectMissing("QMTempPrefs::shared()");
    // Never installed: switches that are all off, and stay so for this process.
    static auto* fallback = new QMTempPrefs;
    return *fallback;
}

void QMTempPrefs::setShared(std::shared_ptr<QMTempPrefs> prefs)
{
    std::lock_guard lock(g_sharedMutex);
    if (prefs)
        allShared().push_back(prefs);
    g_shared.store(prefs.get());
}

QMTempPrefsTimerFactory QMTempPrefs::eventLoopTimerFactory()
{
    return [](std::chrono::milliseconds delay, std::function<void()> action) -> std::shared_ptr<QMTempPrefsTimer> {
        if (!QAbstractEventDispatcher::instance(QThread::currentThread()))
            return nullptr;
        return std::make_shared<EventLoopTimer>(delay, std::move(action));
    };
}

QMTempPrefs::QMTempPrefs(QMTempPrefsTimerFactory timerFactory)
    : m_timerFactory(std::move(timerFactory))
    , m_lifetime(std::make_shared<QMTempPrefs*>(this))
{
}

QMTempPrefs::~QMTempPrefs()
{
    for (Switch* s : { &m_createMissingMedia, &m_disableMediaUploadGracePeriod })
        if (s->resetTimer)
            s->resetTimer->invalidate();
}

QDateTime QMTempPrefs::appResumeDate() const
{
    std::lock_guard lock(m_mutex);
    return m_appResumeDate;
}

void QMTempPrefs::setAppResumeDate(const QDateTime& date)
{
    {
        std::lock_guard lock(m_mutex);
        m_appResumeDate = date;
    }
    publishObjectWillChange();
}

bool QMTempPrefs::createMissingMedia() const
{
    std::lock_guard lock(m_mutex);
    return m_createMissingMedia.on;
}

void QMTempPrefs::setCreateMissingMedia(bool on)
{
    writeSwitch(&QMTempPrefs::m_createMissingMedia, on);
}

bool QMTempPrefs::disableMediaUploadGracePeriod() const
{
    std::lock_guard lock(m_mutex);
    return m_disableMediaUploadGracePeriod.on;
}

void QMTempPrefs::setDisableMediaUploadGracePeriod(bool on)
{
    writeSwitch(&QMTempPrefs::m_disableMediaUploadGracePeriod, on);
}

void QMTempPrefs::writeSwitch(Switch QMTempPrefs::*which, bool on)
{
    std::shared_ptr<QMTempPrefsTimer> previous;
    {
        std::lock_guard lock(m_mutex);
        (this->*which).on = on;
        previous = (this->*which).resetTimer;
    }
    // The field keeps the invalidated timer until a new one replaces it.
    if (previous)
        previous->invalidate();
    if (on && m_timerFactory) {
        std::weak_ptr<QMTempPrefs*> alive = m_lifetime;
        auto timer
            = m_timerFactory(std::chrono::duration_cast<std::chrono::milliseconds>(switchOffDelay), [alive, which] {
                  if (auto self = alive.lock())
                      (*self)->writeSwitch(which, false);
              });
        if (timer) {
            std::lock_guard lock(m_mutex);
            (this->*which).resetTimer = std::move(timer);
        }
    }
    publishObjectWillChange();
}

void QMTempPrefs::publishObjectWillChange()
{
    m_objectWillChange.send();
}
