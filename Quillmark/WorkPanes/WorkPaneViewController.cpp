// The work pane base: the window's filter, its notifications forwarded to hooks, the active and
// invalid flags, and the become and resign steps.
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "core/services/Lists/QMFilteredEntriesResultsController.h"

// m_self is a shared box holding the pane's address. Selection callbacks keep only a weak
// reference to it, because they may outlive the pane.
WorkPaneViewController::WorkPaneViewController(QObject* parent)
    : platform::ViewController(parent)
    , m_self(std::make_shared<WorkPaneViewController*>(this))
{
}

WorkPaneViewController::~WorkPaneViewController()
{
    *m_self = nullptr;
    // Drops both notification observers, whose callbacks hold a bare this.
    setFilter(nullptr);
}

// The pane shown reloads at once. One that is not active only notes that its data is stale, and
// willBecomeActiveWorkPane reloads it before it is shown.
void WorkPaneViewController::invalidateData()
{
    if (m_isActiveWorkPane) {
        reloadData();
        m_isModelInvalid = false;
    } else {
        m_isModelInvalid = true;
    }
}

void WorkPaneViewController::willBecomeActiveWorkPane(QMXWorkPaneHost*)
{
    if (m_isModelInvalid)
        reloadData();
}

void WorkPaneViewController::didBecomeActiveWorkPane(QMXWorkPaneHost*)
{
    m_isActiveWorkPane = true;
}

// Does nothing here, like the other empty steps and hooks below, so a pane overrides just those it
// needs.
void WorkPaneViewController::willResignActiveWorkPane(QMXWorkPaneHost*) { }

void WorkPaneViewController::didResignActiveWorkPane(QMXWorkPaneHost*)
{
    m_isActiveWorkPane = false;
}

void WorkPaneViewController::workPaneReselected(QMXWorkPaneHost*) { }
void WorkPaneViewController::didDisplaySecondaryWorkPane(QMXWorkPaneHost*) { }
void WorkPaneViewController::didBecomeSecondaryWorkPane(QMXWorkPaneHost*) { }

void WorkPaneViewController::filteredResultsProcessedCriteriaChangesNotification(const platform::Notification&) { }
void WorkPaneViewController::filteredResultsHaveChangesNotification(const platform::Notification&) { }

// The old observers go first, so that no notification of the former filter reaches the pane. Both
// new ones listen to this filter alone, and a null filter leaves the pane without any.
void WorkPaneViewController::setFilter(const QMXFilter& filter)
{
    m_criteriaObserver.reset();
    m_changesObserver.reset();
    m_filter = filter;
    if (!filter)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_criteriaObserver = center.addObserver(QMFilteredEntriesProcessedCriteriaChangesNotification, filter.get(), {},
        [this](const platform::Notification& notification) {
            filteredResultsProcessedCriteriaChangesNotification(notification);
        });
    m_changesObserver = center.addObserver(QMFilteredEntriesAppliedChangesNotification, filter.get(), {},
        [this](const platform::Notification& notification) { filteredResultsHaveChangesNotification(notification); });
    // A filter may have no selection; the pane then works without hearing of selection changes.
    if (const auto selection = QMXWorkPaneSelection::selectionForFilter(filter.get())) {
        // The registration is not kept: the callback lives as long as the
        // selection and skips a pane that is gone.
        std::weak_ptr<WorkPaneViewController*> weakSelf = m_self;
        selection->observeSelectionChange([weakSelf] {
            const auto self = weakSelf.lock();
            // The lock fails once the box is gone, and the box holds null from the start of the
            // destructor, so both are checked.
            if (self && *self)
                (*self)->selectionStateHasChanged();
        });
    }
}
