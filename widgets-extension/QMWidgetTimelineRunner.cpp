// One widget's timeline: the placeholder, the current entry, moving on by date, reloading by
// policy, and stale answers dropped.
#include "widgets-extension/QMWidgetTimelineRunner.h"

#include "widgets/QMWidgetStyle.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

// A timer set further ahead wakes early and looks again, so a changed
// clock or a suspended machine delays a widget by this much at most.
constexpr qint64 kLongestWaitMs = 15 * 60 * 1000;

} // namespace

QMWidgetTimelineRunner::QMWidgetTimelineRunner(
    QMWidgetConfiguration configuration, QMWidgetFamily family, QMWidgetClock clock, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_family(family)
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QMWidgetTimelineRunner::advance);
}

void QMWidgetTimelineRunner::start()
{
    show(m_configuration.placeholder({ m_family, QSizeF(QMWidgetFamilySize(m_family)) }));
    reload();
}

void QMWidgetTimelineRunner::reload()
{
    const quint64 request = ++m_request;
    m_waiting = true;
    QPointer<QMWidgetTimelineRunner> self = this;
    m_configuration.timeline(
        { m_family, QSizeF(QMWidgetFamilySize(m_family)) }, [self, request](QMWidgetTimelineItems items) {
            // Back to the main thread, where the runner lives.
            QMetaObject::invokeMethod(
                qApp,
                [self, request, items = std::move(items)]() mutable {
                    if (self)
                        self->received(request, std::move(items));
                },
                Qt::QueuedConnection);
        });
}

void QMWidgetTimelineRunner::received(quint64 request, QMWidgetTimelineItems items)
{
    if (request != m_request)
        return;
    m_waiting = false;
    ++m_timelinesReceived;
    m_timeline = std::move(items);
    m_currentIndex = -1;
    advance();
}

std::optional<QDateTime> QMWidgetTimelineRunner::reloadMoment() const
{
    switch (m_timeline.policy.kind) {
    case QMTimelineReloadPolicy::Kind::atEnd:
        if (m_timeline.items.isEmpty())
            return std::nullopt;
        return m_timeline.items.last().date;
    case QMTimelineReloadPolicy::Kind::after:
        return m_timeline.policy.date;
    case QMTimelineReloadPolicy::Kind::never:
        break;
    }
    return std::nullopt;
}

void QMWidgetTimelineRunner::advance()
{
    m_timer.stop();
    const QDateTime now = m_clock();
    if (m_waiting)
        return;
    const std::optional<QDateTime> reloadAt = reloadMoment();
    // "After a date" means once it has passed; an atEnd timeline reloads
    // once its last entry has come.
    if (reloadAt && *reloadAt <= now) {
        reload();
        return;
    }
    int due = -1;
    for (int i = 0; i < m_timeline.items.size(); ++i) {
        if (m_timeline.items[i].date <= now)
            due = i;
    }
    if (due < 0 && !m_timeline.items.isEmpty())
        due = 0;
    if (due >= 0 && due != m_currentIndex) {
        m_currentIndex = due;
        show(m_timeline.items[due]);
    }
    std::optional<QDateTime> next;
    for (const QMWidgetTimelineItem& item : m_timeline.items) {
        if (item.date > now) {
            next = item.date;
            break;
        }
    }
    if (reloadAt && (!next || *reloadAt < *next))
        next = reloadAt;
    m_nextWake = next;
    if (next)
        m_timer.start(int(std::clamp<qint64>(now.msecsTo(*next) + 1, 0, kLongestWaitMs)));
}

void QMWidgetTimelineRunner::show(const QMWidgetTimelineItem& item)
{
    m_current = item;
    emit currentItemChanged();
}
