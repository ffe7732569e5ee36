// Trashing or permanently deleting entries, asking first for deletion and for the first trashing.
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/ModelExtensions/TrashManager.h"

#include "platform/ui/Window.h"

#include <QPointer>
#include <QPushButton>

// Asks before entries are trashed or deleted for good, then carries out the answer. The texts and
// buttons are settled once, at construction, from the permanentDeletion flag.
// performActionIfPossibleInWindow covers the case that needs no question; when it returns false,
// presentConfirmationInWindow asks in a sheet. Both end in performActionInWindow, which hands the
// entries to a TrashManager and shows a failure in a second alert. The entries are held as plain
// pointers, so they must stay alive until the sheet is answered.
QMXDeleteEntriesConfirmationAlert::QMXDeleteEntriesConfirmationAlert(
    const QList<QMEntry*>& entries, bool permanentDeletion, QWidget* parent)
    : platform::Alert(parent)
    , m_entries(entries)
    , m_permanentDeletion(permanentDeletion)
{
    setUp();
}

// Copies the set into a list and delegates, so setUp still runs once. The order of the list is the
// set's own and means nothing.
QMXDeleteEntriesConfirmationAlert::QMXDeleteEntriesConfirmationAlert(
    const QSet<QMEntry*>& entries, bool permanentDeletion, QWidget* parent)
    : QMXDeleteEntriesConfirmationAlert(QList<QMEntry*>(entries.begin(), entries.end()), permanentDeletion, parent)
{
}

QString QMXDeleteEntriesConfirmationAlert::trashMessageText()
{
    return QMXKitLocalizedString(
        QStringLiteral("Move to Trash"), QStringLiteral("Title of the alert before entries move to the Trash"));
}

QString QMXDeleteEntriesConfirmationAlert::trashInfoText()
{
    return QMXKitLocalizedString(QStringLiteral("You can recover entries from Trash, or delete them permanently."),
        QStringLiteral("Message of the alert before entries move to the Trash"));
}

QString QMXDeleteEntriesConfirmationAlert::trashActionTitle()
{
    return QMXKitLocalizedString(QStringLiteral("Trash"), QStringLiteral("Button that moves entries to the Trash"));
}

QString QMXDeleteEntriesConfirmationAlert::deletionMessageText()
{
    // The "%ld" is a placeholder that setUp fills with the count, so a translation has to keep it.
    return QMXKitLocalizedString(QStringLiteral("Are you sure you want to delete %ld entries permanently?"),
        QStringLiteral("Title of the alert before entries are deleted for good"));
}

QString QMXDeleteEntriesConfirmationAlert::deletionInfoText()
{
    return QMXKitLocalizedString(QStringLiteral("You cannot undo this action."),
        QStringLiteral("Message of the alert before entries are deleted for good"));
}

QString QMXDeleteEntriesConfirmationAlert::deletionActionTitle()
{
    return QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("Button that deletes entries for good"));
}

QString QMXDeleteEntriesConfirmationAlert::messageForTrashError()
{
    return QMXKitLocalizedString(QStringLiteral("There was an error moving these entries to trash"),
        QStringLiteral("Title of the alert when entries could not be trashed"));
}

void QMXDeleteEntriesConfirmationAlert::setUp()
{
    setObjectName(QStringLiteral("DeleteEntriesConfirmationAlert"));
    if (m_permanentDeletion) {
        QString message = deletionMessageText();
        // Three entries give "Are you sure you want to delete 3 entries permanently?". The
        // replacement comes after localization because the lookup uses the text with its
        // placeholder.
        message.replace(QStringLiteral("%ld"), QString::number(m_entries.size()));
        setMessageText(message);
        setInformativeText(deletionInfoText());
        // The action has to be added before Cancel: presentConfirmationInWindow recognises consent
        // by AlertFirstButtonReturn, so swapping the two would make Cancel delete.
        addButton(deletionActionTitle());
    } else {
        setMessageText(trashMessageText());
        setInformativeText(trashInfoText());
        addButton(trashActionTitle());
    }
    // Return is the action (the first button); Escape answers Cancel.
    addButton(platform::Alert::cancelButtonTitle());
}

bool QMXDeleteEntriesConfirmationAlert::performActionIfPossibleInWindow(QWidget* window)
{
    // The preference alone is not enough: a permanent deletion gets false here even when the trash
    // question is switched off.
    if (!QMXPrefs::s().shouldDisplayTrashConfirmation() && !m_permanentDeletion) {
        performActionInWindow(window);
        // True means that no question is needed, not that the entries went. A failed action has
        // already shown its own alert, and its result is dropped here.
        return true;
    }
    return false;
}

void QMXDeleteEntriesConfirmationAlert::presentConfirmationInWindow(
    QWidget* window, std::function<void(bool)> completionHandler)
{
    // The trash question is asked once; permanent deletion always asks.
    if (!m_permanentDeletion)
        QMXPrefs::s().setShouldDisplayTrashConfirmation(false);
    // The window may be destroyed while the sheet is open; the guarded pointer then turns null,
    // which performActionInWindow accepts.
    const QPointer<QWidget> target = window;
    beginSheetModal(window, [this, target, completionHandler](platform::ModalResponse response) {
        // The action runs only when the first button was chosen. The completion therefore gets
        // false both for a cancel and for a failed action.
        const bool done = response == platform::AlertFirstButtonReturn && performActionInWindow(target);
        if (completionHandler)
            completionHandler(done);
    });
}

bool QMXDeleteEntriesConfirmationAlert::performActionInWindow(QWidget* window)
{
    // Edit > Undo of the window brings trashed entries back.
    const auto trash = std::make_shared<TrashManager>();
    // Only a platform::Window has an undo manager to offer. With a null window or another kind of
    // top-level widget the action still runs, but without that undo manager. It must be set before
    // the entries are touched.
    if (auto* host = qobject_cast<platform::Window*>(window ? window->window() : nullptr))
        trash->setUndoManager(&host->undoManager());
    QMError error;
    const bool done
        = m_permanentDeletion ? trash->deleteEntries(m_entries, &error) : trash->trashEntries(m_entries, &error);
    if (done)
        return true;
    QMXLogInfo("Error trashing entries: %@", error.description());
    presentAlertForError(error, window);
    return false;
}

void QMXDeleteEntriesConfirmationAlert::presentAlertForError(const QMError& error, QWidget* window)
{
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("TrashErrorAlert"));
    alert->setMessageText(messageForTrashError());
    alert->setInformativeText(error.localizedDescription());
    // A visible window gets a sheet, which returns at once, so the alert deletes itself when
    // answered. Without one, runModal blocks until the answer and the alert is released after it.
    if (window && window->isVisible())
        alert->beginSheetModal(window, [alert](platform::ModalResponse) { alert->deleteLater(); });
    else {
        alert->runModal();
        alert->deleteLater();
    }
}
