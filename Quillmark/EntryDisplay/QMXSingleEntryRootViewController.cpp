// An entry window's content: the entry pane under the toolbar and a results controller for new
// entries' journal.
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Print and Print Preview each register a handler and a test of `m_entry`. The test reads the
// member at the time it runs, so the actions follow later setEntry() calls without registering
// again.
QMXSingleEntryRootViewController::QMXSingleEntryRootViewController(QObject* parent)
    : platform::ViewController(parent)
{
    registerAction(
        QMXResponderActions::printSelectedEntries, [this](const platform::ActionSender&) { printSelectedEntries(); },
        [this](QAction*) { return m_entry != nullptr; });
    registerAction(
        QMXResponderActions::pdfPreviewOfSelectedEntries,
        [this](const platform::ActionSender&) { pdfPreviewOfSelectedEntries(); },
        [this](QAction*) { return m_entry != nullptr; });
}

void QMXSingleEntryRootViewController::printSelectedEntries()
{
    // Checked again here because both methods are public and can be called without passing the
    // action's own test.
    if (m_entry)
        QMXEntryPrinting::printEntries({ m_entry });
}

void QMXSingleEntryRootViewController::pdfPreviewOfSelectedEntries()
{
    if (m_entry)
        QMXEntryPrinting::previewEntries({ m_entry });
}

QMXSingleEntryRootViewController::~QMXSingleEntryRootViewController() = default;

// The controller is made without a parent, so the caller has to give it one or delete it; the
// window controller calls setParent() right after this.
QMXSingleEntryRootViewController* QMXSingleEntryRootViewController::viewWithContext(
    platform::ManagedObjectContext* context)
{
    auto* controller = new QMXSingleEntryRootViewController;
    controller->setContext(context);
    return controller;
}

// Stores the pointer only. A results controller that viewDidLoad() has already made keeps the
// context it was created with, while createNewEntry() inserts into the one set last.
void QMXSingleEntryRootViewController::setContext(platform::ManagedObjectContext* context)
{
    m_context = context;
}

// Builds only the empty frame. The entry pane joins it in viewDidLoad(), which reaches the
// container's layout through `m_containerView`, so both have to exist when this returns.
QWidget* QMXSingleEntryRootViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SingleEntryRootView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_containerView = new QWidget(view);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView, 1);
    return view;
}

void QMXSingleEntryRootViewController::viewDidLoad()
{
    if (!m_context)
        qFatal("QMXSingleEntryRootViewController needs an object context before its view loads");
    // Made here and not in the constructor because it needs the context, which viewWithContext()
    // sets after construction.
    m_filterController = QMFilteredEntriesResultsController::create(m_context);
    m_entryDisplayController = QMXEntryDisplayViewController::createFromStoryboard();
    m_entryDisplayController->setParent(this);
    // Hands over an entry set before the view loaded; setEntry() could only store it then, as
    // there was no pane yet.
    m_entryDisplayController->setEntry(m_entry);
    m_entryDisplayController->setDisplayMode(QMXEntryDisplayModeReading);
    // The window's toolbar line already states the date.
    if (QWidget* date = m_entryDisplayController->dateField()) {
        date->hide();
        // The Edit button keeps its place at the trailing end.
        if (auto* bar = date->parentWidget() ? qobject_cast<QBoxLayout*>(date->parentWidget()->layout()) : nullptr)
            bar->insertStretch(0, 1);
    }
    // Adding the pane's view to the layout also makes it a child of the container, which then owns
    // the widget.
    m_containerView->layout()->addWidget(m_entryDisplayController->view());
}

void QMXSingleEntryRootViewController::setEntry(QMEntry* entry)
{
    m_entry = entry;
    if (m_entryDisplayController)
        m_entryDisplayController->setEntry(entry);
}

// The journal is chosen in three steps: the one passed in, then the preferred one among the
// journals of the results controller's criteria, then the context's default. With null passed and
// criteria that name no journals, the default is used.
QMEntry* QMXSingleEntryRootViewController::createNewEntry(QMJournal* journal)
{
    if (!m_context)
        return nullptr;
    // Called for its effect, not its result: loading the view runs viewDidLoad(), which makes the
    // `m_filterController` used below. Without it, a null journal would lead to a null dereference
    // when the view had not loaded yet.
    view();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_context);
    const QString uuid = entry->uuid();
    QMXLogInfo("Creating new entry %@ in WindowRootViewController.handleNewEntry",
        uuid.isEmpty() ? QStringLiteral("(nil)") : uuid);
    if (QMXPrefs::sharedPrefs().addLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    if (!journal) {
        if (const auto journals = m_filterController->criteria()->journals(); journals && !journals->isEmpty())
            journal = QMJournal::preferredJournalAmongJournals(QList<QMJournal*>(journals->begin(), journals->end()));
    }
    if (!journal)
        journal = QMJournal::defaultJournalInContext(*m_context);
    // The journal is set before the save, and the monitor and tracking calls come after it, so
    // they receive an entry that already has its journal.
    entry->setJournal(journal);
    saveIfPossible(*m_context);
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::handleNewEntry);
    QMXTrackNewEntry(entry, true);
    return entry;
}
