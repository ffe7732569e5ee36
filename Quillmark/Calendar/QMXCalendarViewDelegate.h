#pragma once
// The calendar table's delegate: it makes the rows (a month's title row and
// its grid), gives their heights (a grid keeps its day tiles about 1.4 times
// as wide as high), keeps the month 30 % down the view in place when the
// width changes, turns a click on a day into the window's day-view day (a
// right-click or Control-click opens the day's menu instead), moves that day
// with the arrow keys, and writes new entries on a day.
//
// It reaches the window's selection through the data source's filter (a
// child selection of the window's). Main thread only.

#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/QMXCalendarDayContextualMenu.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <functional>

class QMXCalendarViewDataSource;

class QMXCalendarViewDelegate : public QObject,
                                public CalendarTableViewDelegate,
                                public QMXCalendarDayContextualMenuDelegate {
    Q_OBJECT
public:
    static constexpr qreal groupRowHeight = 39;
    static constexpr qreal matrixWidth = 743;
    static constexpr qreal monthHeaderHeight = 40;
    static constexpr float cellAspectRatio = 1.4f;

    QMXCalendarViewDelegate(
        CalendarTableView* tableView, QMXCalendarViewDataSource* dataSource, QObject* parent = nullptr);

    CalendarTableView* tableView() const { return m_tableView; }
    QMXCalendarViewDataSource* dataSource() const { return m_dataSource; }
    // "Now" (tests fix it).
    void setNowProvider(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Shows the day menu (tests take it instead of popping it up).
    std::function<void(QMXCalendarDayContextualMenu* menu, const QPoint& globalPosition)> presentMenu;

    // ---- Table ----
    qreal heightOfRow(CalendarTableView& table, int row) override;
    QWidget* viewForRow(CalendarTableView& table, int row) override;
    void didSelectDate(CalendarTableView& table, const QDate& day, Qt::MouseButton button,
        Qt::KeyboardModifiers modifiers, const QPoint& position) override;
    void didSelectDateInDirection(
        CalendarTableView& table, const QDate& day, CalendarDirection direction, const QDate& previousDay) override;
    void columnDidResize(CalendarTableView&) override { updateRowHeights(); }
    void updateRowHeights();

    // ---- Day menu ----
    void handleCreateNewEntryWithDate(const QDate& day) override;
    void handleEntrySelectionWithEntries(const QList<QMEntry*>& entries) override;
    void handleOnThisDayEntriesWithEntries(const QList<QMEntry*>& entries, const QMWallClockDate& date) override;

    // The moment of a new entry on `day`: now on today, else the middle of
    // the day's hours (12:00, or 11:00 and 12:00 on daylight-saving days).
    static QDateTime dateForNewEntryOnDay(
        const QDate& day, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());
    void createEntryForDayInDate(const QDate& day);

private:
    QPointer<CalendarTableView> m_tableView;
    QMXCalendarViewDataSource* m_dataSource;
    std::function<QDateTime()> m_now;
};
