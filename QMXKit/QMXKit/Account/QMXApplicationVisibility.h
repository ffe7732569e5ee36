#pragma once
// Whether some window of the application can be seen: a shown, not
// minimised top-level window whose native window is exposed. Sync polling
// runs only while this holds. Watching the application's events, it tells
// its change handler whenever the answer may have changed (a window exposed,
// covered, shown, hidden or minimised), once per turn of the event loop.
//
// Main thread only; isAnyWindowVisible() may be read from any thread (it
// answers the value last computed on the main thread).

#include "qmxkit_export.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"

#include <QObject>

#include <atomic>
#include <functional>

class QMXKIT_EXPORT QMXApplicationVisibility : public QObject, public QMAppVisibility {
    Q_OBJECT
public:
    explicit QMXApplicationVisibility(QObject* parent = nullptr);
    ~QMXApplicationVisibility() override;

    bool isAnyWindowVisible() const override { return m_visible.load(); }
    // Computes the answer now from the application's windows.
    static bool computeAnyWindowVisible();

    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleUpdate();
    void update();

    std::atomic<bool> m_visible { false };
    bool m_updateScheduled = false;
    std::function<void()> m_changeHandler;
};
