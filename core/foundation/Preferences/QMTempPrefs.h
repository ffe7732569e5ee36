#pragma once
// Settings that live only as long as the process: never stored anywhere.
//
// - appResumeDate: when the application last became active.
// - createMissingMedia, disableMediaUploadGracePeriod: switches that turn
//   themselves off 300 seconds after they were last turned on. Every write of
//   true restarts the count; a write of false cancels a pending switch-off.
//
// Every change is preceded by a will-change event on the object's own
// publisher, always delivered on the main thread.
//
// The switch-off timer fires on the thread that turned the switch on, from
// that thread's Qt event loop; on a thread without one no timer is made and
// the switch stays on until it is written again. Fields are meant to be used
// from one thread at a time (they are guarded all the same).

#include "qmcorefoundation_export.h"
#include "platform/defaults/ChangePublisher.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// A one-shot timer that can be invalidated; invalidate() guarantees the
// action does not start afterwards.
class QMCOREFOUNDATION_EXPORT QMTempPrefsTimer {
public:
    virtual ~QMTempPrefsTimer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// Makes a started one-shot timer, or nullptr when none can run on the
// calling thread.
using QMTempPrefsTimerFactory
    = std::function<std::shared_ptr<QMTempPrefsTimer>(std::chrono::milliseconds delay, std::function<void()> action)>;

class QMCOREFOUNDATION_EXPORT QMTempPrefs {
public:
    static constexpr std::chrono::seconds switchOffDelay { 300 };

    // The process's instance, installed by the program's composition (null
    // removes it). An instance replaced by setShared() stays alive for the
    // rest of the process.
    static QMTempPrefs& shared();
    static void setShared(std::shared_ptr<QMTempPrefs> prefs);

    // The timer that runs on the calling thread's Qt event loop.
    static QMTempPrefsTimerFactory eventLoopTimerFactory();

    explicit QMTempPrefs(QMTempPrefsTimerFactory timerFactory = eventLoopTimerFactory());
    ~QMTempPrefs();
    QMTempPrefs(const QMTempPrefs&) = delete;
    QMTempPrefs& operator=(const QMTempPrefs&) = delete;

    QDateTime appResumeDate() const;
    void setAppResumeDate(const QDateTime& date);

    bool createMissingMedia() const;
    void setCreateMissingMedia(bool on);
    bool disableMediaUploadGracePeriod() const;
    void setDisableMediaUploadGracePeriod(bool on);

    platform::ChangePublisher& objectWillChange() { return m_objectWillChange; }
    void publishObjectWillChange();

private:
    struct Switch {
        bool on = false;
        std::shared_ptr<QMTempPrefsTimer> resetTimer;
    };
    void writeSwitch(Switch QMTempPrefs::*which, bool on);

    QMTempPrefsTimerFactory m_timerFactory;
    mutable std::mutex m_mutex;
    QDateTime m_appResumeDate;
    Switch m_createMissingMedia;
    Switch m_disableMediaUploadGracePeriod;
    platform::ChangePublisher m_objectWillChange;
    // Lets a timer that fires late find out that the object is gone.
    std::shared_ptr<QMTempPrefs*> m_lifetime;
};
