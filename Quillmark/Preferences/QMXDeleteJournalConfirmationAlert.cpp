// The question before deleting a journal with entries, and the deletion on a private context.
#include "Quillmark/Preferences/QMXDeleteJournalConfirmationAlert.h"

#include "Quillmark/Preferences/QMXPlaceholderText.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

QMXDeleteJournalConfirmationAlert::QMXDeleteJournalConfirmationAlert(QMJournal* journal, QWidget* parent)
    : platform::Alert(parent)
    , m_journal(journal)
{
    setObjectName(QStringLiteral("QMXDeleteJournalConfirmationAlert"));
    const quint64 count = journal ? quint64(journal->entries().size()) : 0;
    const QString name = journal ? journal->name() : QString();
    setMessageText(QMXFillPlaceholders(
        QMMainLocalizedString(QStringLiteral("Are you sure you want to delete %lu entries in '%@'?"),
            QStringLiteral("Text on a confirmation alert confirming that the user wants to delete a journal. The "
                           "placeholders are the number of entries in the journal and the name of the journal.")),
        { QString::number(count), name }));
    setInformativeText(QMMainLocalizedString(QStringLiteral("This operation cannot be undone."),
        QStringLiteral("Alert message warning the user that the entries can't be un-deleted")));
    addButton(QMMainLocalizedString(QStringLiteral("Delete Journal"), QStringLiteral("Button to delete a journal")));
    addButton(platform::Alert::cancelButtonTitle());
    setReturnAnswersFirstButton(false);
}

void QMXDeleteJournalConfirmationAlert::presentConfirmationInWindow(QWidget* window, Completion completion)
{
    if (window) {
        window->raise();
        window->activateWindow();
    }
    if (!completion)
        completion = [](bool) {};
    if (!m_journal) {
        completion(false);
        deleteLater();
        return;
    }
    if (m_journal->hasEntries()) {
        QPointer<QWidget> weakWindow = window;
        beginSheetModal(window, [this, weakWindow, completion](platform::ModalResponse response) {
            if (response == platform::AlertFirstButtonReturn)
                deleteJournalWithSheetWindow(weakWindow, completion);
            else {
                completion(false);
                deleteLater();
            }
        });
        return;
    }
    deleteJournalWithSheetWindow(window, completion);
}

void QMXDeleteJournalConfirmationAlert::deleteJournalWithSheetWindow(QWidget* window, Completion completion)
{
    platform::ManagedObjectContext* owner = m_journal ? m_journal->managedObjectContext() : nullptr;
    if (!owner || !owner->persistentStoreCoordinator()) {
        if (completion)
            completion(false);
        deleteLater();
        return;
    }
    const platform::ManagedObjectID journalID = m_journal->objectID();
    const QString journalName = m_journal->name();
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(owner->persistentStoreCoordinator());
    context->setUndoManager(nullptr);
    QPointer<QWidget> weakWindow = window;
    QPointer<QMXDeleteJournalConfirmationAlert> self = this;
    context->perform([context, journalID, journalName, weakWindow, self, completion] {
        context->setMergePolicy(platform::MergePolicy::Overwrite);
        if (platform::ManagedObject* journal = context->objectWithID(journalID))
            context->deleteObject(journal);
        for (QMTemplate* aTemplate : QMTemplate::templatesWithJournalName(journalName, *context))
            aTemplate->setJournal(nullptr);
        const QMStatus saved = context->save();
        platform::DispatchQueue::main().async([context, saved, weakWindow, self, completion] {
            if (saved.ok()) {
                if (completion)
                    completion(true);
            } else {
                QMXLogError("Error deleting journal: %@", saved.error().description());
                auto* failure = new platform::Alert(weakWindow);
                failure->setMessageText(
                    QMMainLocalizedString(QStringLiteral("There was an error deleting your journal."),
                        QStringLiteral("Alert message informing the user there was an error when deleting a journal")));
                failure->setInformativeText(saved.error().localizedDescription());
                if (weakWindow)
                    failure->beginSheetModal(
                        weakWindow, [failure](platform::ModalResponse) { failure->deleteLater(); });
                else
                    failure->deleteLater();
                if (completion)
                    completion(false);
            }
            context->perform([context] { context->reset(); });
            if (self)
                self->deleteLater();
        });
    });
}
