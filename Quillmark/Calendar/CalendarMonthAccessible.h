#pragma once
// What a screen reader reads of a month's grid: a table named by its month
// whose cells are its days, each named by its date and its number of
// entries, selected where the grid highlights it. The day cells follow the
// grid when it is set to another month. The day the calendar's keys are on
// is the focused one while the calendar has the keyboard, and each move of
// the keys is told as a focus event on that day's cell.
//
// Main thread only.

class CalendarMonthMatrix;
class QAccessibleInterface;
class QDate;
class QObject;
class QString;

// The interface of a CalendarMonthMatrix; null for any other object.
QAccessibleInterface* CalendarMonthAccessibleFactory(const QString& className, QObject* object);
// Installs the factory once per process.
void CalendarInstallMonthAccessibility();
// Tells a reader that the keys are now on `day` of the grid's month.
void CalendarAnnounceKeyboardDay(CalendarMonthMatrix& matrix, const QDate& day);
