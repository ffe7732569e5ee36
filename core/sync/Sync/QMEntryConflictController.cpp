// Entry version conflicts: whether one is worth showing, the alert naming the other device, and
// taking it away.
#include "core/sync/Sync/QMEntryConflictController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreStack.h"

namespace {

// The entry of the ID in the context, on its queue; null for another object
// or a missing one.
QMEntry* conflictEntryWithID(platform::ManagedObjectContext& context, const platform::ManagedObjectID& objectID)
{
    // The result belongs to the context and must not be used after it is gone. A failed lookup and
    // an object of another class both end as null, so callers need only one test.
    QMEntry* entry = nullptr;
    context.performAndWait([&] {
        auto existing = context.existingObjectWithID(objectID);
        if (existing.ok())
            entry = dynamic_cast<QMEntry*>(existing.value());
    });
    return entry;
}

} // namespace

// The entry is kept as a plain pointer and not owned; a null one is allowed. The presenter is used
// without a null test and must be there.
QMEntryConflictController::QMEntryConflictController(
    QMEntry* entry, std::shared_ptr<QMEntryConflictAlertPresenting> presenter)
    : m_localEntry(entry)
    , m_presenter(std::move(presenter))
{
}

// An alert on screen is not removed here. Its callbacks hold weak pointers to m_alive, whose only
// owner is this controller, so they do nothing once it is destroyed.
QMEntryConflictController::~QMEntryConflictController()
{
    *m_alive = false;
}

platform::ManagedObjectContext* QMEntryConflictController::context()
{
    // Without a stack nothing is remembered, so a later call tries again. Once made, the context
    // lives as long as the controller, which is what keeps m_remoteEntry usable between the alert
    // and the user's choice.
    if (!m_context) {
        const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
        if (!stack)
            return nullptr;
        m_context = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
        m_context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    }
    return m_context.get();
}

bool QMEntryConflictController::shouldPresentConflict(const platform::ManagedObjectID& objectID)
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return false;
    // A fresh context reads the entry as stored, untouched by what the controller's own context
    // has already loaded. `stored` lives only as long as this context and must not leave the
    // method.
    const std::unique_ptr<QMManagedObjectContext> fresh
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
    if (!fresh)
        return false;
    QMEntry* stored = conflictEntryWithID(*fresh, objectID);
    if (!stored)
        return false;
    bool present = true;
    fresh->performAndWait([&] {
        const std::optional<QString> deviceName = QMDeviceName::current();
        const QString recordedName = stored->lastEditingDeviceName();
        // Two absent names count as the same; an absent name against a recorded one does not. With
        // "Tablet" on both sides there is no alert, even if the device IDs differ.
        const bool sameName
            = deviceName ? (!recordedName.isNull() && recordedName == *deviceName) : recordedName.isNull();
        const QString recordedID = stored->lastEditingDeviceID();
        const QString deviceID = QMDeviceIdentifier();
        // One match is enough to stay silent. The ID catches a device that was renamed since the
        // edit, and two null IDs do not count as a match.
        if (sameName || (!recordedID.isNull() && !deviceID.isNull() && recordedID == deviceID)
            || stored->isSharedUnOwnedEntry())
            present = false;
    });
    if (present && m_localEntry && m_localEntry->isEntryRevision)
        present = false;
    return present;
}

void QMEntryConflictController::handleVersionConflict(const platform::ManagedObjectID& objectID)
{
    if (!shouldPresentConflict(objectID))
        return;
    platform::ManagedObjectContext* own = context();
    // The entry is fetched again from the lasting context, as the one just checked went away with
    // its own. This happens before the test for a shown alert, so the callbacks of that alert work
    // on the entry set here.
    m_remoteEntry = own ? conflictEntryWithID(*own, objectID) : nullptr;
    if (m_presenter->isPresenting())
        return; // the alert stays; a restore takes the newest stored version
    presentConflictAlert();
    if (m_delegate)
        m_delegate->didPresentConflictAlert();
}

void QMEntryConflictController::setLocalEntry(QMEntry* entry)
{
    // Dismissing has to come before the assignment: it stamps and saves m_localEntry, which must
    // still be the previous entry and not the one about to be shown.
    if (m_presenter->isPresenting())
        dismissConflictAlert();
    m_localEntry = entry;
}

void QMEntryConflictController::presentConflictAlert()
{
    if (!m_remoteEntry)
        return;
    if (m_presenter->isPresenting())
        return;
    QMEntryConflictAlertPresenting::Alert alert;
    // The values are copied out on the context's queue, so the alert never touches the managed
    // object. A missing name or date leaves its field empty.
    m_remoteEntry->managedObjectContext()->performAndWait([&] {
        const QString name = m_remoteEntry->lastEditingDeviceName();
        if (!name.isEmpty())
            alert.previousDeviceName = name;
        const QDateTime modified = m_remoteEntry->modifiedDate();
        if (modified.isValid())
            alert.previousEditDate = modified;
    });
    // The alert may outlive the controller on screen for a moment.
    const std::weak_ptr<bool> alive = m_alive;
    alert.restore = [this, alive] {
        if (!alive.expired())
            restoreRemoteChanges();
    };
    alert.dismiss = [this, alive] {
        if (!alive.expired())
            dismissConflictAlert();
    };
    m_presenter->presentAlert(alert);
}

void QMEntryConflictController::takeAlertAway()
{
    if (m_presenter->isPresenting())
        m_presenter->removeAlert();
}

// Keeps this device's version. The delegate is told last, after the save was tried, and also when
// that save failed or no alert was showing.
void QMEntryConflictController::dismissConflictAlert()
{
    takeAlertAway();
    m_remoteEntry = nullptr;
    discardRemoteChanges();
    if (m_delegate)
        m_delegate->didDismissConflictAlert();
}

void QMEntryConflictController::discardRemoteChanges()
{
    // An entry that no longer has a context cannot be saved, so there is nothing to do.
    if (!m_localEntry || !m_localEntry->managedObjectContext())
        return;
    platform::ManagedObjectContext* context = m_localEntry->managedObjectContext();
    context->performAndWait([&] {
        m_localEntry->updateChangeID();
        const QMStatus saved = context->save();
        if (!saved.ok())
            QMLogError("Save failed while discarding remote changes: %@", saved.error().localizedDescription());
    });
}

void QMEntryConflictController::restoreRemoteChanges()
{
    takeAlertAway();
    if (!m_remoteEntry || !m_localEntry)
        return;
    // The stored version is stamped and saved first, and only then is the local entry refreshed,
    // so that it picks up the new change ID as well. onRestore follows the refresh; before it, the
    // editor would reload the edits about to be dropped.
    platform::ManagedObjectContext* own = m_remoteEntry->managedObjectContext();
    own->performAndWait([&] {
        m_remoteEntry->updateChangeID();
        const QMStatus saved = own->save();
        if (saved.ok())
            QMLogInfo("Remote entry content save successful");
        else
            QMLogError("Save failed while restoring remote changes: %@", saved.error().localizedDescription());
    });
    if (platform::ManagedObjectContext* local = m_localEntry->managedObjectContext()) {
        // Drops the unsaved local edits: the entry shows the stored version.
        local->performAndWait([&] { local->refreshObject(m_localEntry, false); });
    }
    if (onRestore)
        onRestore();
    if (m_delegate)
        m_delegate->didDismissConflictAlert();
}

QString QMEntryVersionConflictRestoreTitle(const std::optional<QString>& deviceName)
{
    // An empty name is treated like none. The name is put in after translation, so each translated
    // text must keep its "%@": "Tablet" gives "Use Version from Tablet".
    if (deviceName && !deviceName->isEmpty())
        return QMCoreLocalizedString(
            "Use Version from %@", "Button title for restoring a version of an entry from another device")
            .replace(QStringLiteral("%@"), *deviceName);
    return QMCoreLocalizedString("Use Other Version", "Button title for restoring the other version of an entry");
}
