#pragma once
// The date editor of an entry: a date field, a time field with its caption,
// a month calendar, an all-day checkbox, the time zone's name and a link
// that sets the current moment. All three pickers show the date as the
// wall-clock time of `timezone`. After every change the user makes, the
// owner's changedBlock runs with the new date and all-day flag, one
// main-queue turn later (never inside the control's action).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Extensions/QMXViewController.h"
#include "QMXKit/Popovers/QMXTimezoneNameTransformer.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>
#include <QTimeZone>

#include <functional>
#include <optional>

class QMXKIT_EXPORT QMXDatePickerViewController : public QMXViewController {
    Q_OBJECT
public:
    using ChangedBlock = std::function<void(const QDateTime& date, bool allDay)>;

    explicit QMXDatePickerViewController(QObject* parent = nullptr);

    bool isAllDay() const { return m_allDay; }
    void setIsAllDay(bool allDay);
    // Always a value; none stores the current moment.
    QDateTime date() const { return m_internalDate; }
    void setDate(const std::optional<QDateTime>& date);
    QTimeZone timezone() const { return m_timezone; }
    void setTimezone(const QTimeZone& zone);
    ChangedBlock changedBlock;

    // Copies the date, zone and flag into the controls (once loaded).
    void updateUIFromDate();

    // The actions of the controls.
    void allDayCheckBoxToggled();
    void currentDateClicked();
    void textualDatePickerChanged();
    void timePickerChanged();
    void calendarDatePickerChanged();

    QLabel* timeZoneTF() const { return m_timeZoneTF.data(); }
    QDateEdit* datePicker() const { return m_datePicker.data(); }
    QTimeEdit* timePicker() const { return m_timePicker.data(); }
    QLabel* timeTextField() const { return m_timeTextField.data(); }
    QCheckBox* allDayToggle() const { return m_allDayToggle.data(); }
    QCalendarWidget* calendarDatePicker() const { return m_calendarDatePicker.data(); }
    ClickableTextField* currentDateLink() const { return m_currentDateLink.data(); }

    // The current moment; by default the system clock.
    std::function<QDateTime()> now;

    // The month calendar: arrows move the day, a week up or down.
    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    // Takes the date a picker shows as the new date and tells the owner.
    void updateDateFromDatePicker(const QDateTime& pickerDate);
    void queueChangedBlock(std::optional<QDateTime> date);
    QDateTime currentMoment() const;

    bool m_allDay = false;
    QTimeZone m_timezone = QTimeZone::systemTimeZone();
    QDateTime m_internalDate = QMClock::currentDateLocal();
    QMXTimezoneNameTransformer m_timeZoneTransformer;
    bool m_updatingControls = false;
    QPointer<QLabel> m_timeZoneTF;
    QPointer<QDateEdit> m_datePicker;
    QPointer<QTimeEdit> m_timePicker;
    QPointer<QLabel> m_timeTextField;
    QPointer<QCheckBox> m_allDayToggle;
    QPointer<QCalendarWidget> m_calendarDatePicker;
    QPointer<ClickableTextField> m_currentDateLink;
};
