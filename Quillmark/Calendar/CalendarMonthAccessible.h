#pragma once
// What a screen reader reads of a month's grid: a table named by its month
// whose cells are its days, each named by its date and its number of
// entries, selected where the grid highlights it. The day cells follow the
// grid when it is set to another month.
//
// Main thread only.

class QAccessibleInterface;
class QObject;
class QString;

// The interface of a CalendarMonthMatrix; null for any other object.
QAccessibleInterface* CalendarMonthAccessibleFactory(const QString& className, QObject* object);
// Installs the factory once per process.
void CalendarInstallMonthAccessibility();
