#pragma once
// The content of an entry's own window: the entry pane (reading at first)
// filling the window under its toolbar, and a results controller of the
// entry's context that finds the journal new entries go to.
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <memory>

class QMEntry;
class QMFilteredEntriesResultsController;
class QMJournal;
class QMXEntryDisplayViewController;

namespace platform {
class ManagedObjectContext;
}

class QMXSingleEntryRootViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXSingleEntryRootViewController(QObject* parent = nullptr);
    ~QMXSingleEntryRootViewController() override;

    static QMXSingleEntryRootViewController* viewWithContext(platform::ManagedObjectContext* context);

    platform::ManagedObjectContext* context() const { return m_context; }
    void setContext(platform::ManagedObjectContext* context);
    const std::shared_ptr<QMFilteredEntriesResultsController>& filterController() const { return m_filterController; }
    QMXEntryDisplayViewController* entryDisplayController() const { return m_entryDisplayController; }

    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);

    // A new saved entry in `journal`, else the preferred journal; null
    // without a context.
    QMEntry* createNewEntry(QMJournal* journal);

    // Print and Print Preview of the entry.
    void printSelectedEntries();
    void pdfPreviewOfSelectedEntries();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    platform::ManagedObjectContext* m_context = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filterController;
    QMXEntryDisplayViewController* m_entryDisplayController = nullptr;
    QWidget* m_containerView = nullptr;
    QMEntry* m_entry = nullptr;
};
