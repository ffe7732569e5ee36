#pragma once
// The calendar pane of a journal window's list column: a scrolling column
// of months (a title row and a grid of day tiles each) under a weekday
// header that stays in place. It shows the entries the window's filter lets
// through, always with last, this and next month; a click on a day makes it
// the window's day-view day, the arrow keys move it, a right-click opens
// the day's menu. It highlights the selected days (the day-view day, or the
// days of the selected entries where they were written), and returns to
// today's month on first display and after 90 minutes away from the
// application.
//
// Its filter is its own: the window's criteria sorted oldest first, with a
// child of the window's selection, so every selection it makes is the
// window's (paneWithWindowFilter).
//
// Main thread only.

#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/WeekdayView.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QMXCalendarViewDataSource;
class QMXCalendarViewDelegate;

class CalendarViewController : public WorkPaneViewController {
    Q_OBJECT
public:
    static constexpr int weekdayHeaderHeight = 23;
    static constexpr int weekdayStripHeight = 25;
    static constexpr qint64 inactivityResetSeconds = 5400;

    explicit CalendarViewController(const QMXFilter& filter, QObject* parent = nullptr);
    ~CalendarViewController() override;

    // The pane for a window's filter: its own filter derived from the
    // window's, with a child of the window's selection.
    static CalendarViewController* paneWithWindowFilter(const QMXFilter& windowFilter);
    static QMXFilter childFilterOfWindowFilter(const QMXFilter& windowFilter);

    CalendarTableView* tableView() const { return m_tableView; }
    QMXCalendarViewDataSource* dataSource() const { return m_dataSource; }
    QMXCalendarViewDelegate* delegate() const { return m_delegate; }
    WeekdayView* weekdayView() const { return m_weekdayView; }
    QWidget* initialFirstResponder() override;

    void reloadData() override;
    void reloadDataNow();
    void setContentInsets(const QMarginsF& insets) override;
    void workPaneReselected(QMXWorkPaneHost* host) override;
    void didBecomeActiveWorkPane(QMXWorkPaneHost* host) override;

    void scrollToCurrentMonth();
    bool shouldResetScrollPosition() const { return !m_lastScrollToCurrentMonthTime.has_value(); }
    void syncSelectionState();
    const QSet<QDate>& lastSelectedSet() const { return m_lastSelectedSet; }
    void reloadForConcealedEntries();

    void applicationDidBecomeActive();
    void applicationDidResignActive();
    qint64 timeIntervalSinceResignActive() const;
    // "Now" for the inactivity rule and today's month (tests fix it).
    void setNowProvider(std::function<QDateTime()> now);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void selectionStateHasChanged() override { syncSelectionState(); }
    void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification& notification) override;
    void filteredResultsHaveChangesNotification(const platform::Notification& notification) override;

private:
    void deselectAll();
    void changeSelectStateForDate(const QDate& day, bool selected);
    void updateViewsForInset();
    QDateTime now() const { return m_now ? m_now() : QMClock::currentDateLocal(); }

    // The view may go before the pane (with its window).
    QPointer<CalendarTableView> m_tableView;
    QPointer<WeekdayView> m_weekdayView;
    QMXCalendarViewDataSource* m_dataSource = nullptr;
    QMXCalendarViewDelegate* m_delegate = nullptr;
    std::optional<QDateTime> m_lastScrollToCurrentMonthTime;
    std::optional<QDateTime> m_lastAppResignActiveTime;
    QSet<QDate> m_lastSelectedSet;
    std::function<QDateTime()> m_now;
    platform::ObserverToken m_revealedObserver;
    platform::ObserverToken m_criteriaObserver;
};
