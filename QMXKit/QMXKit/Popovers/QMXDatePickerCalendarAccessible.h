#pragma once
// What a screen reader reads of the date editor's month calendar: a table
// named by the month it shows ("March 2024") whose cells are named by their
// whole date, month and year included (the days of the weeks around the
// month too), the chosen one selected, the one the keys are on focused
// while the grid has them (not the grid nor the calendar as well). The
// weekday names above the days read as column headers. Cells are numbered
// as the grid numbers them, so the focus the grid reports as the keys move
// names the day they reached; the date editor also tells it once the
// calendar has taken the new day.
//
// Main thread only.

class QAccessibleInterface;
class QCalendarWidget;
class QObject;
class QString;

// The interface of a calendar's day grid; null for any other object.
QAccessibleInterface* QMXDatePickerCalendarAccessibleFactory(const QString& className, QObject* object);
// Installs the factory once per process.
void QMXDatePickerInstallCalendarAccessibility();
// Tells a reader of the day the calendar's keys are on, while its grid has the keyboard.
void QMXDatePickerAnnounceCalendarDay(QCalendarWidget& calendar);
