#pragma once
// Moves entries to the Trash or deletes them for good, asking first when
// that is due: a permanent deletion always asks; moving to the Trash asks
// only the first time (the core preference shouldDisplayTrashConfirmation
// is switched off as the question shows). Return chooses the action,
// Escape cancels. A failure is logged and shown in an alert.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Alert.h"

#include <QList>
#include <QSet>

#include <functional>

class QMEntry;

class QMXKIT_EXPORT QMXDeleteEntriesConfirmationAlert : public platform::Alert {
    Q_OBJECT
public:
    QMXDeleteEntriesConfirmationAlert(
        const QList<QMEntry*>& entries, bool permanentDeletion, QWidget* parent = nullptr);
    QMXDeleteEntriesConfirmationAlert(const QSet<QMEntry*>& entries, bool permanentDeletion, QWidget* parent = nullptr);

    const QList<QMEntry*>& entries() const { return m_entries; }
    bool permamentDeletion() const { return m_permanentDeletion; }

    static QString trashMessageText();
    static QString trashInfoText();
    static QString trashActionTitle();
    static QString deletionMessageText();
    static QString deletionInfoText();
    static QString deletionActionTitle();
    static QString messageForTrashError();

    // Acts without asking when allowed (a trash once the question was
    // shown); true when it did.
    bool performActionIfPossibleInWindow(QWidget* window);
    // Asks in a sheet on the window, then acts; the completion gets whether
    // the entries went.
    void presentConfirmationInWindow(QWidget* window, std::function<void(bool)> completionHandler);
    // The trash or deletion itself; false after showing the failure.
    bool performActionInWindow(QWidget* window);
    void presentAlertForError(const QMError& error, QWidget* window);

private:
    void setUp();

    QList<QMEntry*> m_entries;
    bool m_permanentDeletion = false;
};
