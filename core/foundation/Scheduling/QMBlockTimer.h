#pragma once
// One-shot timers on the calling thread's event loop that run a block. The
// event loop keeps a scheduled timer until it has fired (it then deletes
// itself); invalidate() cancels it earlier. The thread that schedules a timer
// must run a Qt event loop (the main thread does in every process).

#include "qmcorefoundation_export.h"
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMCOREFOUNDATION_EXPORT QMBlockTimer : public QTimer {
public:
    using Block = std::function<void()>;

    // Fires once, `seconds` from now (negative: as soon as the loop runs).
    static QPointer<QMBlockTimer> scheduledTimerWithTimeInterval(double seconds, Block block);
    // Fires once at `fireDate` (in the past: as soon as the loop runs).
    static QPointer<QMBlockTimer> scheduledTimerWithFireDate(const QDateTime& fireDate, Block block);

    // Calls the timer's block, when it carries one.
    static void qm__ExecuteBlock(QMBlockTimer* timer);

    const Block& userInfo() const { return m_userInfo; }
    QDateTime fireDate() const { return m_fireDate; }
    bool isValid() const { return m_valid; }
    // Stops the timer for good; its block will not run.
    void invalidate();

private:
    QMBlockTimer(const QDateTime& fireDate, Block block);
    void armForRemainingTime();
    void fired();

    Block m_userInfo;
    QDateTime m_fireDate;
    bool m_valid = true;
};
