#pragma once
// What a widget test that reads a drawn window waits for after a change (an
// entry chosen, a palette or font switched): the window drawn the same twice
// in a row, with the queues run before each look.

#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>

namespace quillmarktest {

// False when `window` still changed after `timeoutMs`.
inline bool waitUntilDrawnSteady(QWidget* window, const std::function<void()>& settle, int timeoutMs = 10000)
{
    QImage last;
    return QTest::qWaitFor(
        [&] {
            settle();
            const QImage now = window->grab().toImage();
            const bool same = !last.isNull() && now == last;
            last = now;
            return same;
        },
        timeoutMs);
}

} // namespace quillmarktest
