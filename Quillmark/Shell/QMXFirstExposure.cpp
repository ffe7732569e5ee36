// Running deferred work once a window is first exposed, so the first rows draw without waiting.
#include "Quillmark/Shell/QMXFirstExposure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

class FirstExposureFilter : public QObject {
public:
    FirstExposureFilter(QWindow* window, std::function<void()> work)
        : QObject(window)
        , m_work(std::move(work))
    {
    }
    ~FirstExposureFilter() override { run(); }

    void run()
    {
        if (m_work)
            QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(m_work, {}));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            run();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void QMXFirstExposure::watch(QWidget* window, std::function<void()> work, std::chrono::milliseconds latest)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
        return;
    }
    auto* filter = new FirstExposureFilter(handle, std::move(work));
    handle->installEventFilter(filter);
    // The timer goes with the filter, so a work already run is not run again.
    QTimer::singleShot(latest, filter, [filter] {
        filter->run();
        filter->deleteLater();
    });
}
