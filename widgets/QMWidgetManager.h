#pragma once
// Keeps the widgets current: watches every context save of the process and
// asks the widget host to rebuild the timelines of exactly the kinds a save
// can have changed, at once on the first such save and then at most once a
// minute per kind.
//
// Four pipelines, one per kind:
//   daily prompt  any entry or prompt schedule saved
//   streak        any entry saved
//   today         an entry deleted, undated, or dated today
//   on this day   an entry deleted, undated, or whose stored day and month
//                 are today's
// "Today" is the local day (the time zone given, by default the system's),
// for both the today and the on-this-day tests.
//
// Main thread: startObserving, stopObserving, reloads. The filters run on
// the thread that posted the save (the saving context's), the reloads on
// the main queue, never inside the save.

#include "qmwidgets_export.h"
#include "core/model/Model/QMWidgetKind.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QTimeZone>

#include <functional>
#include <memory>
#include <vector>

class QMWidgetCenter;

class QMWIDGETS_EXPORT QMWidgetManager {
public:
    struct Dependencies {
        // Null: the session-bus centre.
        std::shared_ptr<QMWidgetCenter> widgetCenter;
        // Null: the system clock. Gives "now" and runs the throttles.
        std::shared_ptr<QMClock> clock;
        // Null: the process's default centre.
        platform::NotificationCenter* notificationCenter = nullptr;
        // Empty: the system time zone at each save.
        std::function<QTimeZone()> timeZone;
    };

    QMWidgetManager();
    explicit QMWidgetManager(Dependencies dependencies);
    ~QMWidgetManager();
    QMWidgetManager(const QMWidgetManager&) = delete;
    QMWidgetManager& operator=(const QMWidgetManager&) = delete;

    // The process's manager, installed by the program's composition
    // (thread-safe); setShared replaces it, null removes it.
    static std::shared_ptr<QMWidgetManager> shared();
    static void setShared(std::shared_ptr<QMWidgetManager> manager);

    // The launch's call: the shared manager starts observing, once per
    // process however often it is called.
    static void startSharedObservingOnce();

    // Subscribes the four pipelines. A second call adds four more, so each
    // qualifying save then reloads through both sets.
    void startObserving();
    // Cancels every pipeline, a reload still waiting in a throttle window
    // included.
    void stopObserving();
    void reloadAllWidgets();
    void reload(QMWidgetKind kind);

    // Live subscriptions (four per startObserving call).
    size_t observerCount() const { return m_observers.size(); }

    static constexpr double reloadInterval = 60.0;

private:
    struct Pipeline;

    Dependencies m_dependencies;
    std::vector<std::shared_ptr<Pipeline>> m_observers;
};
