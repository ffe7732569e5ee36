// The version-history browsing state: revisions oldest first, slider position, loading, placeholder
// text and restore.
#include "Quillmark/EntryDisplay/QMXVersionsViewModel.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/VersionHistoryController.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

QMXVersionsViewModel::QMXVersionsViewModel(const QString& entryID, const QString& journalID, QObject* parent)
    : QMXVersionsViewModel(VersionHistoryController::withSharedServices(entryID, journalID), parent)
{
}

// The index starts as NaN, meaning no position yet: `selectedRevision()` then gives none, and the
// first assignment can be told from a later move by its old value.
QMXVersionsViewModel::QMXVersionsViewModel(std::shared_ptr<VersionHistoryController> controller, QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_indexOfSelectedRevision(std::numeric_limits<double>::quiet_NaN())
{
}

QMXVersionsViewModel::~QMXVersionsViewModel() = default;

std::optional<QMWebEntryRevision> QMXVersionsViewModel::selectedRevision() const
{
    if (std::isnan(m_indexOfSelectedRevision))
        return std::nullopt;
    // Positions count from 1 and fractions are cut off. With three revisions, 2.7 becomes 2 and
    // gives `at(1)`, the middle one; 0.9 becomes 0 and gives none. The range test keeps `at()`
    // inside the list.
    const double position = std::trunc(m_indexOfSelectedRevision);
    if (position < 1 || position > double(m_revisions.size()))
        return std::nullopt;
    return m_revisions.at(qsizetype(position) - 1);
}

bool QMXVersionsViewModel::isRestoreDisabled() const
{
    if (m_mustDisplaySpinner)
        return true;
    // The last position is the newest revision, so there is nothing to go back to: of three, 3
    // disables Restore and 2 allows it. An empty list at position 0 also disables it. NaN is ruled
    // out first because converting it to an integer is undefined.
    return !std::isnan(m_indexOfSelectedRevision)
        && qsizetype(std::trunc(m_indexOfSelectedRevision)) == m_revisions.size();
}

void QMXVersionsViewModel::setIndexOfSelectedRevision(double index)
{
    const double old = m_indexOfSelectedRevision;
    // Stored before the handler runs, since the handler finds the revision through
    // `selectedRevision()`, which reads the new value. The old one survives only as the argument.
    m_indexOfSelectedRevision = index;
    emit changed();
    indexOfSelectedRevisionDidChange(old);
}

void QMXVersionsViewModel::setSpinner(bool on)
{
    m_mustDisplaySpinner = on;
    emit changed();
}

void QMXVersionsViewModel::setOperationError(std::optional<QString> text)
{
    m_operationError = std::move(text);
    emit changed();
}

void QMXVersionsViewModel::loadRevisions()
{
    if (!m_controller) {
        m_lastKnownError = QMMainLocalizedString(QStringLiteral("Error while loading Revisions"),
            QStringLiteral("Error presented whenever Fetch Revisions fails"));
        // The views test this flag before the error text, so a failure has to clear it too, or the
        // spinner page would stay up.
        m_mustFetchRevisions = false;
        QMLogError("%@", QStringLiteral("Error fetching revisions: no network services or store"));
        emit changed();
        return;
    }
    // The model may be destroyed while the fetch runs. The pointer is only tested and used in the
    // main-queue part.
    QPointer<QMXVersionsViewModel> self(this);
    std::shared_ptr<VersionHistoryController> controller = m_controller;
    // Each task hands the controller on to its main-thread part, so the last
    // hold on it (and its main-queue revision context) ends on the main
    // thread.
    platform::DispatchQueue::global().async([self, controller]() mutable {
        QMResult<QList<QMWebEntryRevision>> list = controller->fetchRevisionList();
        platform::DispatchQueue::main().async([self, controller = std::move(controller),
                                                  list = std::move(list)]() mutable {
            if (!self)
                return;
            if (!list) {
                self->m_lastKnownError = QMMainLocalizedString(QStringLiteral("Error while loading Revisions"),
                    QStringLiteral("Error presented whenever Fetch Revisions fails"));
                self->m_mustFetchRevisions = false;
                QMLogError("%@", QStringLiteral("Error fetching revisions: ") + list.error().description());
                emit self->changed();
                return;
            }
            QList<QMWebEntryRevision> sorted = std::move(*list);
            // Dates are compared as text, so oldest first relies on a format whose text order is
            // its time order. Equal strings keep the order in which they were fetched.
            std::stable_sort(sorted.begin(), sorted.end(),
                [](const QMWebEntryRevision& a, const QMWebEntryRevision& b) { return a.dateString < b.dateString; });
            self->m_revisions = std::move(sorted);
            // The old value is NaN, so the newest revision (which the pane
            // already shows as the entry itself) is not loaded.
            self->setIndexOfSelectedRevision(double(self->m_revisions.size()));
            // Cleared only after the list and position are set: the `changed` sent by the setter
            // above still finds the flag on and keeps the spinner page. The last `changed` below
            // switches pages, with the error text settled.
            self->m_mustFetchRevisions = false;
            // A single revision is the current state alone, so it counts as no history, as does an
            // empty list. Two or more clear the text and let the slider show.
            if (self->m_revisions.size() < 2)
                self->m_lastKnownError = QMMainLocalizedString(
                    QStringLiteral("No history available"), QStringLiteral("Presented when an Entry has no history"));
            else
                self->m_lastKnownError.reset();
            emit self->changed();
        });
    });
}

// Starts a load for a move between positions. With four revisions, going from 4 to 2 loads
// `at(1)`; going back to 4 loads the newest as well, because the old value is then 2 and not NaN.
// A position outside the list loads nothing.
void QMXVersionsViewModel::indexOfSelectedRevisionDidChange(double oldValue)
{
    if (std::isnan(oldValue))
        return;
    const std::optional<QMWebEntryRevision> revision = selectedRevision();
    if (!revision)
        return;
    setSpinner(true);
    loadRevision(revision->id);
}

void QMXVersionsViewModel::loadRevision(const QString& revisionID)
{
    // Moving to 3 and then quickly to 2 might number the loads 1 and 2. The answer carrying 1 no
    // longer matches and is dropped without touching the spinner, which stays on until answer 2
    // arrives.
    const quint64 generation = ++m_generation;
    setOperationError(std::nullopt);
    QPointer<QMXVersionsViewModel> self(this);
    std::shared_ptr<VersionHistoryController> controller = m_controller;
    platform::DispatchQueue::global().async([self, controller, revisionID, generation]() mutable {
        QMResult<QMWebEntry> fetched = controller->fetchRevision(revisionID);
        platform::DispatchQueue::main().async(
            [self, controller = std::move(controller), generation, fetched = std::move(fetched)] {
                // A later slider move or a restore has taken over.
                if (!self || generation != self->m_generation)
                    return;
                // Built on the main thread, where the controller's revision context lives. A fetch
                // error is carried over into the same result, so one branch below handles both
                // kinds of failure.
                QMResult<QMEntry*> shown
                    = fetched ? controller->entryRevision(*fetched) : QMResult<QMEntry*>(fetched.error());
                if (!shown) {
                    QMLogError("%@", QStringLiteral("Error loading revision: ") + shown.error().description());
                    self->setOperationError(QMMainLocalizedString(QStringLiteral("This version could not be loaded."),
                        QStringLiteral("A revision failed to load")));
                    // Restore stays disabled while the spinner is on, so the failure path must
                    // turn it off as well.
                    self->setSpinner(false);
                    return;
                }
                if (self->onDidChangeRevision)
                    self->onDidChangeRevision(*shown);
                self->setSpinner(false);
            });
    });
}

void QMXVersionsViewModel::restoreSelectedRevision()
{
    // The revision is copied at the click, so a later change of position does not alter which one
    // is restored.
    if (const std::optional<QMWebEntryRevision> revision = selectedRevision(); revision && m_controller) {
        setSpinner(true);
        restoreRevision(revision->id);
    }
    // Tracked for each call, even when no revision is selected and nothing is restored.
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("versionHistory_restoreButton"));
}

void QMXVersionsViewModel::restoreRevision(const QString& revisionID)
{
    // Answers of loads still under way are stale from here on.
    const quint64 generation = ++m_generation;
    setOperationError(std::nullopt);
    QPointer<QMXVersionsViewModel> self(this);
    std::shared_ptr<VersionHistoryController> controller = m_controller;
    // The restore waits for the main context, so it runs off the main thread.
    platform::DispatchQueue::global().async([self, controller, revisionID, generation]() mutable {
        QMStatus restored = controller->restoreEntry(revisionID);
        platform::DispatchQueue::main().async(
            [self, controller = std::move(controller), generation, restored = std::move(restored)] {
                if (!self || generation != self->m_generation)
                    return;
                if (!restored) {
                    QMLogError("%@", QStringLiteral("Error restoring revision: ") + restored.error().description());
                    self->setOperationError(QMMainLocalizedString(
                        QStringLiteral("This version could not be restored."), QStringLiteral("A restore failed")));
                    self->setSpinner(false);
                    return;
                }
                if (self->onDidRestoreRevision)
                    self->onDidRestoreRevision();
                // The callback may have destroyed the model, for example by closing its popover,
                // so the pointer is tested again.
                if (self)
                    self->setSpinner(false);
            });
    });
}
