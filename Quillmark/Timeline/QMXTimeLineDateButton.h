#pragma once
// The date block of a timeline entry as a flat button: the day of the
// month over the day of the week, read by screen readers as "05 TUE" with
// the hint that a click selects that day's entries. The host writes both
// texts (setDayTexts), in the entry's time zone.
//
// Main thread only.

#include "QMXKit/Controls/QMXButtons.h"

#include <QPointer>

class QLabel;

class QMXTimeLineDateButton : public QMXFlatButton {
    Q_OBJECT
public:
    explicit QMXTimeLineDateButton(QWidget* parent = nullptr);

    QLabel* dayOfMonthTextField() const { return m_dayOfMonth.data(); }
    void setDayOfMonthTextField(QLabel* field);
    QLabel* dayOfWeekTextField() const { return m_dayOfWeek.data(); }
    void setDayOfWeekTextField(QLabel* field);
    // Writes both fields (when present) and the texts read aloud.
    void setDayTexts(const QString& dayOfMonth, const QString& dayOfWeek);

    // The day of the month and the day of the week, joined by one blank; a
    // missing field reads as empty.
    QString accessibilityLabel() const;
    static QString accessibilityLabel(const QString& dayOfMonth, const QString& dayOfWeek);
    QString accessibilityHelp() const;

private:
    void refreshAccessibility();

    QPointer<QLabel> m_dayOfMonth;
    QPointer<QLabel> m_dayOfWeek;
};
