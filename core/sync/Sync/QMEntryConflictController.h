#pragma once
// Versions of one entry in conflict: while the editor holds unsaved edits of
// an entry, sync stored a newer version of it written on another device.
// The controller decides whether that is worth showing, has the presenter
// show an alert naming the other device and the time of its edit, and
// applies the user's choice:
//  - restoreRemoteChanges (the alert's main button): the stored version
//    gets a new change identifier and is saved, the editor's unsaved edits
//    are dropped and onRestore reloads the editor;
//  - dismissConflictAlert (its close button): this device's version gets a
//    new change identifier and is saved.
// Either way the kept version goes up as the newest edit at the next sync.
//
// The editor makes one presenter and one controller per editor, tells it
// of every other entry it shows (setLocalEntry) and calls
// handleVersionConflict on the main queue when the store reports a remote
// update of its entry while it has unsaved changes.
//
// Main queue only.

#include "qmcoresync_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMManagedObjectContext;

// What shows the alert (the kit's view in the editor's stack view).
class QMCORESYNC_EXPORT QMEntryConflictAlertPresenting {
public:
    struct Alert {
        std::optional<QString> previousDeviceName;
        std::optional<QDateTime> previousEditDate;
        // The two choices; the alert calls one of them.
        std::function<void()> restore;
        std::function<void()> dismiss;
    };

    virtual ~QMEntryConflictAlertPresenting() = default;
    virtual bool isPresenting() const = 0;
    // Builds the alert and puts it first in the editor's stack view.
    virtual void presentAlert(const Alert& alert) = 0;
    // Takes the alert out again.
    virtual void removeAlert() = 0;
};

class QMCORESYNC_EXPORT QMEntryConflictControllerDelegate {
public:
    virtual ~QMEntryConflictControllerDelegate() = default;
    virtual void didPresentConflictAlert() = 0;
    virtual void didDismissConflictAlert() = 0;
};

class QMCORESYNC_EXPORT QMEntryConflictController {
public:
    QMEntryConflictController(QMEntry* entry, std::shared_ptr<QMEntryConflictAlertPresenting> presenter);
    ~QMEntryConflictController();
    QMEntryConflictController(const QMEntryConflictController&) = delete;
    QMEntryConflictController& operator=(const QMEntryConflictController&) = delete;

    QMEntry* localEntry() const { return m_localEntry; }
    // The stored version in the controller's own context; none until a
    // conflict is handled, cleared when dismissed, kept after a restore.
    QMEntry* remoteEntry() const { return m_remoteEntry; }
    QMEntryConflictAlertPresenting& presenter() const { return *m_presenter; }

    // Called after the other version was taken.
    std::function<void()> onRestore;
    // Told when the alert shows and goes; not owned.
    void setDelegate(QMEntryConflictControllerDelegate* delegate) { m_delegate = delegate; }

    // A main-queue context of the shared store stack, made on first use,
    // in which in-memory values win over stored ones; null without a stack.
    platform::ManagedObjectContext* context();

    void handleVersionConflict(const platform::ManagedObjectID& objectID);
    // Dismisses a shown alert first (keeping the previous entry's version).
    void setLocalEntry(QMEntry* entry);
    bool shouldPresentConflict(const platform::ManagedObjectID& objectID);
    void presentConflictAlert();
    void dismissConflictAlert();
    void restoreRemoteChanges();
    void discardRemoteChanges();

private:
    void takeAlertAway();

    QMEntry* m_localEntry = nullptr;
    QMEntry* m_remoteEntry = nullptr;
    std::shared_ptr<QMEntryConflictAlertPresenting> m_presenter;
    QMEntryConflictControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<QMManagedObjectContext> m_context;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The alert's main button: "Use Version from <device>", or "Use Other
// Version" without a device name.
QMCORESYNC_EXPORT QString QMEntryVersionConflictRestoreTitle(const std::optional<QString>& deviceName);
