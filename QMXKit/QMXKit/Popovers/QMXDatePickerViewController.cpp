// The entry date editor: date and time fields, month calendar, all-day checkbox, zone name and a
// now link.
#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Popovers/QMXDatePickerCalendarAccessible.h"

#include "platform/dispatch/DispatchQueue.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Edits one moment, m_internalDate, through controls that show it as read in m_timezone. A change
// in a picker joins the new date or time with the other half of the stored reading, stores the
// result, queues changedBlock and refreshes the controls from the stored state. m_updatingControls
// is raised during a refresh, so signals caused by code are not taken for the user's edits. The
// setters also work before the view exists; viewDidLoad then fills the controls with what they
// stored.
QMXDatePickerViewController::QMXDatePickerViewController(QObject* parent)
    : QMXViewController(parent)
{
}

QDateTime QMXDatePickerViewController::currentMoment() const
{
    return now ? now() : QMClock::currentDateLocal();
}

void QMXDatePickerViewController::setIsAllDay(bool allDay)
{
    m_allDay = allDay;
    updateUIFromDate();
}

void QMXDatePickerViewController::setDate(const std::optional<QDateTime>& date)
{
    // An invalid date counts as none, so the zone conversions below have a real moment to work on.
    m_internalDate = date && date->isValid() ? *date : currentMoment();
    updateUIFromDate();
}

void QMXDatePickerViewController::setTimezone(const QTimeZone& zone)
{
    // The moment stays and only its reading changes: 12:00 UTC shows as 13:00 at UTC+1 and as
    // 14:00 at UTC+2. The owner is not told.
    m_timezone = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    updateUIFromDate();
}

QWidget* QMXDatePickerViewController::loadView()
{
    auto* root = new QWidget;
    // The popover's window is announced by this name, wherever it opens from.
    root->setAccessibleName(tr("Date and Time"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    m_datePicker = new QDateEdit(root);
    m_datePicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_timeTextField = new QLabel(tr("Time"), root);
    m_timePicker = new QTimeEdit(root);
    m_timePicker->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    auto* dateCaption = new QLabel(tr("Date"), root);
    dateCaption->setBuddy(m_datePicker);
    m_timeTextField->setBuddy(m_timePicker);
    fields->addWidget(dateCaption, 0, 0);
    fields->addWidget(m_datePicker, 0, 1);
    fields->addWidget(m_timeTextField, 1, 0);
    fields->addWidget(m_timePicker, 1, 1);
    column->addLayout(fields);

    // Before the calendar exists: with a screen reader on, its grid is read
    // as it is made, and that first reading is the one kept.
    QMXDatePickerInstallCalendarAccessibility();
    m_calendarDatePicker = new QCalendarWidget(root);
    m_calendarDatePicker->setGridVisible(false);
    m_calendarDatePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendarDatePicker->setAccessibleName(tr("Calendar"));
    // The month arrows show only an arrow: a reader needs their names.
    const struct {
        const char* objectName;
        QString name;
    } arrows[] = { { "qt_calendar_prevmonth", tr("Previous Month") }, { "qt_calendar_nextmonth", tr("Next Month") } };
    for (const auto& arrow : arrows) {
        // These are object names internal to Qt, so a button that is not found is passed over.
        if (auto* button = m_calendarDatePicker->findChild<QToolButton*>(QString::fromLatin1(arrow.objectName))) {
            button->setAccessibleName(arrow.name);
            button->setToolTip(arrow.name);
        }
    }
    // Clicked, the month's year turns into a field of its own, unnamed too.
    if (auto* year = m_calendarDatePicker->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setAccessibleName(tr("Year"));
    column->addWidget(m_calendarDatePicker);

    m_allDayToggle = new QCheckBox(tr("All day"), root);
    column->addWidget(m_allDayToggle);
    m_timeZoneTF = new QLabel(root);
    m_timeZoneTF->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_timeZoneTF);
    m_currentDateLink = new ClickableTextField(root);
    m_currentDateLink->setText(tr("Set to now"));
    m_currentDateLink->setForegroundRole(QPalette::Link);
    m_currentDateLink->setCursor(Qt::PointingHandCursor);
    // A stop of Tab after the calendar, pressed with Space or Return.
    m_currentDateLink->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_currentDateLink);

    // Connected before viewDidLoad first fills the controls; only m_updatingControls keeps that
    // filling from reaching the owner as a change.
    connect(m_allDayToggle, &QCheckBox::toggled, this, [this] { allDayCheckBoxToggled(); });
    connect(m_datePicker, &QDateEdit::dateChanged, this, [this] { textualDatePickerChanged(); });
    connect(m_timePicker, &QTimeEdit::timeChanged, this, [this] { timePickerChanged(); });
    // The announcement stands outside the guard in calendarDatePickerChanged, so it also follows a
    // day that updateUIFromDate selects. It comes after the new date is stored and the controls
    // are refreshed.
    connect(m_calendarDatePicker, &QCalendarWidget::selectionChanged, this, [this] {
        calendarDatePickerChanged();
        QMXDatePickerAnnounceCalendarDay(*m_calendarDatePicker);
    });
    m_currentDateLink->clickHandler = [this] { currentDateClicked(); };
    return root;
}

QWidget* QMXDatePickerViewController::initialFirstResponder()
{
    // Asked for its effect: the calendar pointer is null until loadView has run.
    view();
    // The calendar hands its focus to its grid of days.
    QWidget* proxy = m_calendarDatePicker ? m_calendarDatePicker->focusProxy() : nullptr;
    return proxy ? proxy : m_calendarDatePicker.data();
}

void QMXDatePickerViewController::viewDidLoad()
{
    QMXViewController::viewDidLoad();
    updateUIFromDate();
}

void QMXDatePickerViewController::updateUIFromDate()
{
    if (!isViewLoaded())
        return;
    // The controls show the wall-clock reading of the date in the zone.
    const QDateTime shown = m_internalDate.toTimeZone(m_timezone);
    // The setters below emit the signals connected in loadView. Without the flag a mere refresh
    // would come back as an edit, queue changedBlock and start another refresh.
    m_updatingControls = true;
    if (m_datePicker)
        m_datePicker->setDate(shown.date());
    if (m_timePicker)
        m_timePicker->setTime(shown.time());
    if (m_calendarDatePicker)
        m_calendarDatePicker->setSelectedDate(shown.date());
    if (m_timeZoneTF)
        m_timeZoneTF->setText(m_timeZoneTransformer.transformedValue(QVariant::fromValue(m_timezone)));
    if (m_allDayToggle)
        m_allDayToggle->setChecked(m_allDay);
    // All-day only hides the time and its caption; the stored moment keeps its time, which shows
    // again once the box is cleared.
    if (m_timePicker)
        m_timePicker->setVisible(!m_allDay);
    if (m_timeTextField)
        m_timeTextField->setVisible(!m_allDay);
    m_updatingControls = false;
}

void QMXDatePickerViewController::queueChangedBlock(std::optional<QDateTime> date)
{
    // The controller may be deleted before the queued call runs; the call then does nothing.
    QPointer<QMXDatePickerViewController> weak(this);
    platform::DispatchQueue::main().async([weak, date] {
        if (!weak || !weak->changedBlock)
            return;
        // A given date is fixed when queued, while the flag, the block and a missing date are read
        // when the call runs. Two picks in one turn thus give two calls, each with its own date.
        weak->changedBlock(date.value_or(weak->m_internalDate), weak->m_allDay);
    });
}

void QMXDatePickerViewController::updateDateFromDatePicker(const QDateTime& pickerDate)
{
    // Stored before the refresh, so the other pickers follow the one that was changed.
    m_internalDate = pickerDate;
    queueChangedBlock(pickerDate);
    updateUIFromDate();
}

void QMXDatePickerViewController::textualDatePickerChanged()
{
    if (m_updatingControls || !m_datePicker)
        return;
    // The time has to be the one read in the zone, not that of m_internalDate as stored. For
    // example, 10 March 23:30 UTC in a UTC+2 zone shows as 11 March 01:30; picking 12 March gives
    // 12 March 01:30 there, which is 11 March 23:30 UTC.
    const QDateTime shown = m_internalDate.toTimeZone(m_timezone);
    updateDateFromDatePicker(QDateTime(m_datePicker->date(), shown.time(), m_timezone));
}

void QMXDatePickerViewController::timePickerChanged()
{
    if (m_updatingControls || !m_timePicker)
        return;
    // The day comes from the zone's reading as well: near midnight the stored value may lie on the
    // day before or after the one shown.
    const QDateTime shown = m_internalDate.toTimeZone(m_timezone);
    updateDateFromDatePicker(QDateTime(shown.date(), m_timePicker->time(), m_timezone));
}

void QMXDatePickerViewController::calendarDatePickerChanged()
{
    if (m_updatingControls || !m_calendarDatePicker)
        return;
    const QDateTime shown = m_internalDate.toTimeZone(m_timezone);
    updateDateFromDatePicker(QDateTime(m_calendarDatePicker->selectedDate(), shown.time(), m_timezone));
}

void QMXDatePickerViewController::allDayCheckBoxToggled()
{
    if (m_updatingControls || !m_allDayToggle)
        return;
    setIsAllDay(m_allDayToggle->isChecked());
    // The owner gets the date and flag as they are when the call runs.
    queueChangedBlock(std::nullopt);
    updateUIFromDate();
}

void QMXDatePickerViewController::currentDateClicked()
{
    // The pickers then read the local wall-clock time of this moment, shown
    // in the entry's zone.
    const QDateTime moment = currentMoment();
    const int local = QTimeZone::systemTimeZone().offsetFromUtc(moment);
    const int entry = m_timezone.offsetFromUtc(moment);
    // Shifts the moment by the difference of the two offsets. With the system at UTC+2 and the
    // entry at UTC+9, 10:00 UTC is 12:00 locally; 7200 - 32400 = -25200 seconds gives 03:00 UTC,
    // which reads 12:00 in the entry's zone. Equal offsets leave the moment as it is.
    m_internalDate = local == entry ? moment : moment.addSecs(local - entry);
    updateUIFromDate();
    // Before the view is loaded the date is only stored and the owner hears nothing.
    if (m_datePicker)
        updateDateFromDatePicker(m_internalDate);
}
