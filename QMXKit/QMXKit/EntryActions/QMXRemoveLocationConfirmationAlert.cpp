// The question before removing entries' locations: "Remove" clears and saves them, Cancel changes
// nothing.
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QPointer>

// Keeps plain pointers to the entries, which must stay alive until the question is answered. One
// entry gets the singular text, any other count the plural.
QMXRemoveLocationConfirmationAlert::QMXRemoveLocationConfirmationAlert(const QList<QMEntry*>& entries, QWidget* parent)
    : platform::Alert(parent)
    , m_entries(entries)
{
    setMessageText(entries.size() == 1
            ? QMXKitLocalizedString(QStringLiteral("Are you sure you want to remove the location from this entry?"),
                QStringLiteral("Confirmation before the location of one entry is removed."))
            : QMXKitLocalizedString(
                QStringLiteral("Are you sure you want to remove the location from all selected entries?"),
                QStringLiteral("Confirmation before the locations of several entries are removed.")));
    setInformativeText(QMXKitLocalizedString(QStringLiteral("This operation cannot be undone."),
        QStringLiteral("Warning under a confirmation that removes data.")));
    // Added before Cancel, because the answer is recognised as the first button.
    addButton(QMXKitLocalizedString(
        QStringLiteral("Remove"), QStringLiteral("Button that removes the location of entries.")));
    QMXAttachmentLimitAlerts::addCancelButton(*this);
}

void QMXRemoveLocationConfirmationAlert::presentConfirmationInWindow(QWidget* window, std::function<void()> completion)
{
    if (m_entries.isEmpty() || !m_entries.first() || !m_entries.first()->managedObjectContext())
        return;
    // The alert may be destroyed while its sheet is open, for instance with its parent; then
    // neither the removal nor the completion runs.
    const QPointer<QMXRemoveLocationConfirmationAlert> self(this);
    beginSheetModal(window, [self, completion](platform::ModalResponse response) {
        if (!self)
            return;
        if (response == platform::AlertFirstButtonReturn) {
            // All locations are cleared before the one save below.
            for (QMEntry* entry : self->m_entries)
                entry->setLocation(nullptr);
            // Only the first entry's context is saved, so all entries must belong to the same one.
            // It is asked for again because it may have gone since the sheet opened.
            if (platform::ManagedObjectContext* context = self->m_entries.first()->managedObjectContext())
                saveIfPossible(*context);
        }
        if (completion)
            completion();
        self->deleteLater();
    });
}

// The result may be null when no window is visible.
QWidget* QMXRemoveLocationConfirmationAlert::windowForConfirmation()
{
    if (QWidget* main = platform::CommandRouter::mainWindow())
        return main;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // An open alert is a top-level window too, and would be a poor parent for this question
        // because it goes away once answered.
        if (widget->isWindow() && widget->isVisible() && !qobject_cast<platform::Alert*>(widget))
            return widget;
    }
    return nullptr;
}
