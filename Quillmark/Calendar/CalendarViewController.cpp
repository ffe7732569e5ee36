// The calendar pane: a scrolling column of months under a fixed weekday header, filtered by the
// window.
#include "Quillmark/Calendar/CalendarViewController.h"

#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/Calendar/QMXCalendarViewDelegate.h"
#include "Quillmark/Calendar/WeekdayView.h"
#include "Quillmark/WorkPanes/QMXWorkPaneHost.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Layout/QMXHairline.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTimer>
#include <QTimeZone>
#include <QVBoxLayout>

// Builds the pane's widgets, joins a data source and a delegate to the table, and keeps months,
// highlighted days and scroll position in step with the filter. The filter is derived from the
// window's but has its own sort order. Result changes are passed to the data source, while reloads
// rebuild its rows and then return to the current month. Highlighting works by difference: the
// days lit last time are remembered, put out, and replaced by those of the present selection.
// Table, data source and delegate are made in loadView, so methods that can run earlier test for
// them first.
CalendarViewController::CalendarViewController(const QMXFilter& filter, QObject* parent)
    : WorkPaneViewController(parent)
{
    setFilter(filter);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
        else if (state == Qt::ApplicationInactive)
            applicationDidResignActive();
    });
}

CalendarViewController::~CalendarViewController()
{
    // The observers go first, so that no notification posted during the teardown reaches a
    // half-dismantled pane.
    m_revealedObserver.reset();
    m_criteriaObserver.reset();
    // The table lets go of its delegate and rows before they go; the data
    // source goes last.
    if (m_tableView) {
        m_tableView->setCalendarViewDelegate(nullptr);
        // This disconnects the source and reloads the table with no rows, so each row in view is
        // recycled while its grid still exists.
        m_tableView->setDataSource(nullptr);
    }
    if (QWidget* root = viewIfLoaded())
        delete root;
    delete m_delegate;
    delete m_dataSource;
}

QMXFilter CalendarViewController::childFilterOfWindowFilter(const QMXFilter& windowFilter)
{
    // A null result is passed on to the constructor as the pane's filter; viewDidLoad then
    // observes no criteria.
    if (!windowFilter || !windowFilter->context())
        return nullptr;
    std::shared_ptr<QMFilteredEntriesCriteria> criteria;
    if (windowFilter->criteria()) {
        // Takes the window's criteria without its two sort keys, which are then set here, so the
        // window's sort order does not decide the calendar's. A window filter without criteria
        // leaves these null.
        criteria = windowFilter->criteria()->childCriteriaByIgnoringKeyArray(
            { QStringLiteral("sortAscending"), QStringLiteral("sortBy") });
        criteria->setSortAscending(true);
        criteria->setSortBy(0);
    }
    QMXFilter filter = QMFilteredEntriesResultsController::create(windowFilter->context(), criteria);
    // The pane's selection is made as a child of the window's. If the window's filter has none, no
    // plugin is added.
    if (const auto parent = QMFilteredEntriesSelection::selectionForFilter(*windowFilter))
        filter->addServicePlugin(QMFilteredEntriesSelection::createChild(parent));
    return filter;
}

CalendarViewController* CalendarViewController::paneWithWindowFilter(const QMXFilter& windowFilter)
{
    return new CalendarViewController(childFilterOfWindowFilter(windowFilter));
}

void CalendarViewController::setNowProvider(std::function<QDateTime()> now)
{
    // Kept here as well as passed on, because the view may not be loaded yet; loadView hands it to
    // the objects it creates.
    m_now = now;
    if (m_dataSource) {
        m_dataSource->setNowProvider(now);
        // Rows already built were worked out from the earlier clock, so they are built again.
        m_dataSource->reloadRowModels();
    }
    if (m_delegate)
        m_delegate->setNowProvider(now);
    // An empty provider also empties the table's today, which sends keyboardDay back to QMClock.
    // Otherwise the day is taken in local time.
    if (m_tableView)
        m_tableView->today = now ? std::function<QDate()>([now] { return now().toLocalTime().date(); }) : nullptr;
}

QWidget* CalendarViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("CalendarViewController"));
    root->setAutoFillBackground(true);
    root->setBackgroundRole(QPalette::Base);
    root->resize(200, 200);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QWidget(root);
    strip->setObjectName(QStringLiteral("weekdayContainer"));
    strip->setFixedHeight(weekdayStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    // Over the grids, which leave room for the table's scroll bar.
    stripLayout->setContentsMargins(16, 0, 16 + root->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 2);
    m_weekdayView = new WeekdayView(2, strip);
    m_weekdayView->setFixedHeight(weekdayHeaderHeight);
    // The same limit as for the grids, so that the weekday names stay above their columns when the
    // pane is wider than a grid.
    m_weekdayView->setMaximumWidth(int(QMXCalendarViewDelegate::matrixWidth));
    m_weekdayView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stripLayout->addWidget(m_weekdayView);
    layout->addWidget(strip);

    auto* line = new QWidget(root);
    line->setObjectName(QStringLiteral("lineView"));
    line->setFixedHeight(kHairline);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, QColor(0, 0, 0, 10));
    line->setPalette(linePalette);
    layout->addWidget(line);

    m_tableView = new CalendarTableView(root);
    m_tableView->viewport()->setAutoFillBackground(true);
    m_tableView->viewport()->setBackgroundRole(QPalette::Base);
    m_dataSource = new QMXCalendarViewDataSource(filter());
    m_delegate = new QMXCalendarViewDelegate(m_tableView, m_dataSource);
    // Done before the table receives its source, so that the first layout already works with the
    // supplied clock.
    if (m_now) {
        m_dataSource->setNowProvider(m_now);
        m_dataSource->reloadRowModels();
        m_delegate->setNowProvider(m_now);
        const auto now = m_now;
        m_tableView->today = [now] { return now().toLocalTime().date(); };
    }
    // The delegate must be in place first: setDataSource reloads at once and asks it for the row
    // heights. In the other order each row would get height 0 and none would be shown.
    m_tableView->setCalendarViewDelegate(m_delegate);
    m_tableView->setDataSource(m_dataSource);
    layout->addWidget(m_tableView, 1);

    QPointer<CalendarViewController> self(this);
    // Left to the event loop, so the view can be placed and sized first; how far the table can
    // scroll depends on the height of its viewport.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scrollToCurrentMonth();
    });
    updateViewsForInset();
    return root;
}

void CalendarViewController::viewDidLoad()
{
    QPointer<CalendarViewController> self(this);
    m_revealedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        revealedEntriesUpdated, nullptr, {}, [self](const platform::Notification&) {
            // Queued, so the rebuild starts from the event loop and not inside the call that
            // posted the notification.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->reloadForConcealedEntries();
                },
                Qt::QueuedConnection);
        });
    // The data source rebuilds the months on any change of criteria (its
    // block runs first); a change of the window's criteria also brings the
    // pane back to today's month.
    if (filter() && filter()->criteria()) {
        m_criteriaObserver
            = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
                filter()->criteria().get(), {}, [self](const platform::Notification&) {
                    // Queued so that the scroll follows the data source's rebuild; the current
                    // month's row would otherwise be looked up among the old rows.
                    QMetaObject::invokeMethod(
                        self,
                        [self] {
                            if (self)
                                self->scrollToCurrentMonth();
                        },
                        Qt::QueuedConnection);
                });
    }
    // Picks up a selection made before the view was loaded. Days whose months have no widget yet
    // are still remembered.
    syncSelectionState();
}

void CalendarViewController::viewDidAppear()
{
    if (shouldResetScrollPosition())
        scrollToCurrentMonth();
}

QWidget* CalendarViewController::initialFirstResponder()
{
    // Forces the view to load; before that there is no table to return.
    view();
    return m_tableView;
}

void CalendarViewController::reloadData()
{
    reloadDataNow();
}

void CalendarViewController::reloadDataNow()
{
    WorkPaneViewController::reloadData();
    // The base class reloads even when the view was never loaded, but there are no rows to rebuild
    // then.
    if (!m_dataSource)
        return;
    // The rows come first, because scrollToCurrentMonth looks up a row number that is valid only
    // for the rebuilt ones.
    m_dataSource->reloadRowModels();
    scrollToCurrentMonth();
}

void CalendarViewController::setContentInsets(const QMarginsF& insets)
{
    WorkPaneViewController::setContentInsets(insets);
    updateViewsForInset();
}

void CalendarViewController::updateViewsForInset()
{
    // Only the top inset is used, and it moves the weekday strip and the table down together.
    // Fractions are cut off: 10.8 becomes 10. A view not yet loaded is left unloaded.
    if (QWidget* root = viewIfLoaded())
        root->layout()->setContentsMargins(0, int(contentInsets().top()), 0, 0);
}

void CalendarViewController::workPaneReselected(QMXWorkPaneHost* host)
{
    WorkPaneViewController::workPaneReselected(host);
    // A caller may pass no host, in which case the enclosing one is looked up. With a visible
    // timeline the months stay where they are; with a hidden one, or no host at all, the pane
    // returns to the current month.
    const QMXWorkPaneHost* contents = host ? host : QMXWorkPaneHost::enclosing(this);
    if (!contents || !contents->isTimelineVisible())
        scrollToCurrentMonth();
}

void CalendarViewController::didBecomeActiveWorkPane(QMXWorkPaneHost* host)
{
    WorkPaneViewController::didBecomeActiveWorkPane(host);
    viewDidAppear();
}

void CalendarViewController::scrollToCurrentMonth()
{
    if (!m_tableView || !m_dataSource)
        return;
    m_tableView->scrollToRow(int(m_dataSource->rowForCurrentMonth()));
    // The time is noted even if the table was already there. applicationDidBecomeActive clears it
    // after a long absence.
    m_lastScrollToCurrentMonthTime = now();
}

void CalendarViewController::reloadForConcealedEntries()
{
    // Unlike reloadDataNow, this does not go to the current month, so revealing or concealing
    // entries does not send the reader there.
    if (m_dataSource)
        m_dataSource->reloadRowModels();
}

void CalendarViewController::applicationDidResignActive()
{
    m_lastAppResignActiveTime = now();
}

void CalendarViewController::applicationDidBecomeActive()
{
    // Nothing scrolls here; only the time of the last return is forgotten. An absence of exactly
    // inactivityResetSeconds already counts as long enough.
    if (timeIntervalSinceResignActive() >= inactivityResetSeconds)
        m_lastScrollToCurrentMonthTime.reset();
}

qint64 CalendarViewController::timeIntervalSinceResignActive() const
{
    // Counts whole seconds, so 90.9 gives 90. Until the application has first been inactive the
    // answer is 0, and a clock set back meanwhile makes it negative.
    return m_lastAppResignActiveTime ? m_lastAppResignActiveTime->secsTo(now()) : 0;
}

void CalendarViewController::filteredResultsProcessedCriteriaChangesNotification(const platform::Notification&)
{
    reloadData();
}

void CalendarViewController::filteredResultsHaveChangesNotification(const platform::Notification& notification)
{
    if (!m_dataSource)
        return;
    const auto changes
        = notification.userInfo.value(QMFilteredEntriesAppliedChangesInfoKey).value<QList<QMFetchedResultsChange>>();
    // Changes are applied one at a time in the order delivered. A notification without the key
    // yields an empty list and nothing happens.
    for (const QMFetchedResultsChange& change : changes)
        m_dataSource->processResultControllerChange(change);
}

// ---- Highlighting ----

void CalendarViewController::syncSelectionState()
{
    if (!m_dataSource)
        return;
    const auto selection = m_dataSource->selectionManager();
    // Must come before the set is cleared, since the set is the only record of which days to put
    // out. It also precedes the test for a selection, so losing the selection removes the
    // highlight.
    deselectAll();
    m_lastSelectedSet.clear();
    if (!selection)
        return;
    // An open day takes the place of the selected entries: only that day is lit, even if the
    // entries were written on others.
    if (const auto day = selection->dayViewDate()) {
        const QDate date = day->dateInLocalTimeZone().date();
        m_lastSelectedSet.insert(date);
        changeSelectStateForDate(date, true);
        return;
    }
    for (QMEntry* entry : selection->selected()) {
        // The day the entry was written, where it was written.
        const auto written = entry->wallClockDate();
        if (!written)
            continue;
        const QDate date = written->dateInLocalTimeZone().date();
        // Several entries of one day leave a single member. The day is recorded even when its
        // month is out of view, so that it can be put out later if the month has appeared by then.
        m_lastSelectedSet.insert(date);
        changeSelectStateForDate(date, true);
    }
}

void CalendarViewController::deselectAll()
{
    for (const QDate& day : std::as_const(m_lastSelectedSet))
        changeSelectStateForDate(day, false);
}

void CalendarViewController::changeSelectStateForDate(const QDate& day, bool selected)
{
    // Callers must have checked the data source, which is used here without a test.
    const qsizetype row = m_dataSource->calendarRowForDate(day);
    if (row == QMXCalendarViewDataSource::notFound) {
        QMXLogInfo("Warning, could not find section index for entry (%@).", day.toString(Qt::ISODate));
        return;
    }
    // The data source may already know a row that the table has not counted, so the number is
    // checked before a widget is asked for.
    if (!m_tableView || row >= m_tableView->numberOfRows()) {
        QMXLogWarn("Calendar view is out of sync from data model, not changing select state.");
        return;
    }
    // A month not in view is highlighted when it is next set up.
    auto* cell = qobject_cast<CalendarMonthViewCell*>(m_tableView->viewAtRow(int(row)));
    if (!cell)
        return;
    CalendarDayCell* dayCell = cell->monthMatrix()->cellForDate(day);
    if (selected)
        cell->selectCell(dayCell);
    else
        cell->deselectCell(dayCell);
}
