#pragma once
// Marks on standard error when a named list has been drawn with rows, for
// the benchmark that times a program from its start to its first drawn
// window and a typed search to its drawn results. Off unless the
// environment sets QUILLMARK_PAINT_MARKS=1; then the application's events
// are watched and, once a paint of an item view's viewport with a row count
// not seen before has reached the screen, one line is written:
//   paint-mark <view's object name> <rows> <CLOCK_MONOTONIC nanoseconds>
// The clock is the system-wide monotonic one, so the process that started
// the program can compare the mark with its own reading.
//
// Header only: the benchmark's plain Qt baseline window marks itself with
// it without linking the window layer.

#include "platform_ui_export.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <time.h>

namespace platform {

class PLATFORM_UI_EXPORT PaintMarks : public QObject {
public:
    // Installs the watcher on the application when the environment asks;
    // the application owns it.
    static void installWhenAsked()
    {
        if (qEnvironmentVariableIntValue("QUILLMARK_PAINT_MARKS") != 1 || !QCoreApplication::instance())
            return;
        QCoreApplication::instance()->installEventFilter(new PaintMarks(QCoreApplication::instance()));
    }

    static qint64 monotonicNanoseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* view = watched->parent() ? qobject_cast<QAbstractItemView*>(watched->parent()) : nullptr;
        if (!view || view->viewport() != watched || view->objectName().isEmpty() || !view->model())
            return false;
        const int rows = view->model()->rowCount(view->rootIndex());
        if (rows == 0 || m_marked.value(view, -1) == rows)
            return false;
        m_marked.insert(view, rows);
        // The paint is flushed to the screen in the same update pass; the
        // mark goes out once that pass has ended.
        QTimer::singleShot(0, this, [name = view->objectName().toUtf8(), rows] {
            std::fprintf(stderr, "paint-mark %s %d %lld\n", name.constData(), rows,
                static_cast<long long>(monotonicNanoseconds()));
            std::fflush(stderr);
        });
        return false;
    }

private:
    using QObject::QObject;
    QHash<QAbstractItemView*, int> m_marked;
};

} // namespace platform
