#pragma once
// What the widget host does with one placed widget's timeline: it shows the
// provider's placeholder until the first timeline arrives, then the entry
// whose date has come last (the first entry while none has), moves on when
// the next entry's date comes, and asks for a new timeline when the
// timeline's reload policy says so or when it is told to reload.
//
// Answers that come after a newer request was made are dropped. Main
// thread only; the provider's completions may arrive on any thread.

#include "widgets/QMWidgetConfiguration.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QMWidgetTimelineRunner : public QObject {
    Q_OBJECT
public:
    QMWidgetTimelineRunner(QMWidgetConfiguration configuration, QMWidgetFamily family,
        QMWidgetClock clock = QMSystemWidgetClock(), QObject* parent = nullptr);

    const QMWidgetConfiguration& configuration() const { return m_configuration; }
    QMWidgetFamily family() const { return m_family; }
    // The placeholder at once, then the first timeline.
    void start();
    // Asks for a new timeline now.
    void reload();
    // Moves to the entry due at the clock's current moment and sets the
    // timer for what comes next (called by the timer).
    void advance();

    // The entry being shown; none before start().
    const std::optional<QMWidgetTimelineItem>& currentItem() const { return m_current; }
    // When the runner looks again: the next entry's date or the reload
    // moment, whichever comes first; none when nothing is due.
    const std::optional<QDateTime>& nextWake() const { return m_nextWake; }
    int timelinesReceived() const { return m_timelinesReceived; }

signals:
    // The current item is another: its view should be made again.
    void currentItemChanged();

private:
    void received(quint64 request, QMWidgetTimelineItems items);
    void show(const QMWidgetTimelineItem& item);
    std::optional<QDateTime> reloadMoment() const;

    QMWidgetConfiguration m_configuration;
    QMWidgetFamily m_family;
    QMWidgetClock m_clock;
    QMWidgetTimelineItems m_timeline;
    std::optional<QMWidgetTimelineItem> m_current;
    int m_currentIndex = -1;
    std::optional<QDateTime> m_nextWake;
    quint64 m_request = 0;
    bool m_waiting = false;
    int m_timelinesReceived = 0;
    QTimer m_timer;
};
