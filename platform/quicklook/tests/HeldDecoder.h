#pragma once
// A preview decoder held until the test opens it: it tells when it started,
// whether on the main thread and when it finished, then answers a plain
// picture of one colour.

#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quicklooktest {

struct HeldDecoder {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool started = false;
    bool finished = false;
    bool onMainThread = false;

    std::function<QImage(const QString&, QSize)> decoder(QColor colour)
    {
        return [this, colour](const QString&, QSize bound) { return hold(bound.boundedTo(QSize(160, 90)), colour); };
    }
    std::function<QImage(const QString&, int, QSize)> pageDecoder(QColor colour)
    {
        return [this, colour](const QString&, int, QSize size) { return hold(size, colour); };
    }
    QImage hold(QSize size, QColor colour)
    {
        std::unique_lock lock(mutex);
        started = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Bounded, so that a decode on the main thread fails the test instead of hanging it.
        opened.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        finished = true;
        return picture;
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    bool hasStarted()
    {
        const std::lock_guard lock(mutex);
        return started;
    }
    bool hasFinished()
    {
        const std::lock_guard lock(mutex);
        return finished;
    }
    ~HeldDecoder() { release(); }
};

} // namespace quicklooktest
