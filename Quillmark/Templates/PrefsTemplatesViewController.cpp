// The Templates pane: listing the user's templates, making, editing, removing and copying them,
// showing their entries and making an entry from one.
#include "Quillmark/Templates/PrefsTemplatesViewController.h"

#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Templates/QMXPrefsTemplatesModel.h"
#include "Quillmark/Templates/QMXTemplateEditorWindowController.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Media/QMCollectionUtilitiesStore.h"
#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMSiblingSaveMerging.h"
#include "core/entities/Tags/QMTag.h"
#include "core/sync/NetServices/QMSuggestedTemplateService.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace {

// The object as `context` has it; null when it has none.
template <class T> T* inContext(T* object, platform::ManagedObjectContext& context)
{
    // The leading :: reaches the function that takes a list, which this one would otherwise hide.
    // value() turns an empty result into null, where taking the first element would need a check.
    return ::inContext(QList<T*> { object }, context).value(0, nullptr);
}

} // namespace

// Ties the pane to the application's shared data model and window manager. Each function looks
// these up when it is called, not here, so an environment can be made before the store is open.
// Another environment can be passed to the second constructor to run the pane without them.
PrefsTemplatesViewController::Environment PrefsTemplatesViewController::defaultEnvironment()
{
    Environment environment;
    // The pane works in a context of its own, so that cancelling an editor can roll back
    // everything unsaved there without touching changes in the main context.
    environment.makeTemplateContext = []() -> std::unique_ptr<platform::ManagedObjectContext> {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        if (!dataModel)
            return nullptr;
        std::unique_ptr<platform::ManagedObjectContext> context
            = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context->setName(QStringLiteral("Template creation context"));
        context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        return context;
    };
    // The pointer is borrowed from the data model: callers don't delete it and have to expect
    // null.
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        return dataModel ? &dataModel->mainContext() : nullptr;
    };
    environment.serviceFactory = [] { return QMSuggestedTemplateService::make(); };
    // A set has no order, so journalForNewEntry() decides which of several selected journals
    // counts.
    environment.frontWindowJournals = [] {
        QSet<QMJournal*> journals;
        if (QMXManagedJournalWindow* front = QMXWindowManager::shared().defaultController()) {
            for (QMJournal* journal : front->selectedJournals())
                journals.insert(journal);
        }
        return journals;
    };
    // Entries without a journal add none to the selection, and each journal is taken once, in the
    // order met: entries from Travel, Garden and Travel select Travel and Garden. The entries are
    // selected last, after the window has switched to their journals and to the timeline.
    environment.showEntries = [](const QList<QMEntry*>& entries) {
        std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
        if (!dataModel)
            return;
        QMJournal* defaultJournal = QMJournal::defaultJournalInContext(dataModel->mainContext());
        QMXManagedJournalWindow* window = QMXWindowManager::shared().displayedControllerForJournal(defaultJournal);
        if (!window)
            return;
        QList<QMJournal*> journals;
        for (QMEntry* entry : entries) {
            if (QMJournal* journal = entry->journal(); journal && !journals.contains(journal))
                journals.append(journal);
        }
        window->setSelectedJournals(journals);
        window->changeWorkPaneToTimeline();
        window->showWindow();
        window->selectEntries(entries);
    };
    environment.openEntryWindow = [](QMEntry* entry, QWidget* beside) {
        // Placed beside the given window before it is shown, so that it doesn't appear elsewhere
        // first and then jump.
        if (QMXManagedEntryWindow* window = QMXWindowManager::shared().showSinglePaneWindowForEntry(entry)) {
            window->cascadeNextTo(beside);
            window->showWindow();
        }
    };
    return environment;
}

QString PrefsTemplatesViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(QStringLiteral("Templates"), QStringLiteral("Title for template preferences button"));
}

QIcon PrefsTemplatesViewController::prefItemImageIcon()
{
    // Three choices in falling order: the symbolic theme icon, the plain theme icon, and the list
    // icon of the widget style for a theme that has neither.
    return QIcon::fromTheme(QStringLiteral("view-list-symbolic"),
        QIcon::fromTheme(
            QStringLiteral("view-list"), QApplication::style()->standardIcon(QStyle::SP_FileDialogListView)));
}

PrefsTemplatesViewController::PrefsTemplatesViewController(QObject* parent)
    : PrefsTemplatesViewController(defaultEnvironment(), parent)
{
}

PrefsTemplatesViewController::PrefsTemplatesViewController(Environment environment, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(std::move(environment))
    , m_model(new QMXPrefsTemplatesModel(this))
{
    // An environment may leave a function unset, and calling an empty std::function throws, so it
    // is tested first. m_context stays null then, just as when the function returns null.
    m_context = m_environment.makeTemplateContext ? m_environment.makeTemplateContext() : nullptr;
    // Without a store (it failed to open) the pane shows an empty list and
    // offers nothing.
    if (m_context)
        m_merging = qm_mergeSavesOfOtherContexts(*m_context);
}

// The editor and the gallery were given a reference to the context, so they go first, while it
// still exists: as a member it is destroyed only after this body. The observer goes before the
// view, so no change is reported to a pane that is half gone. viewIfLoaded() avoids building a
// view just to delete it, and deleting null does nothing.
PrefsTemplatesViewController::~PrefsTemplatesViewController()
{
    m_editor.reset();
    m_gallery.reset();
    m_changes.reset();
    m_merging.reset();
    delete viewIfLoaded();
}

const QList<QMTemplate*>& PrefsTemplatesViewController::templates() const
{
    return m_model->templates();
}

// The buttons that need a selected template; New Template and Template Gallery work without one.
// Before loadView() has run there are no buttons to hand out, which is why
// updateButtonsBasedOnSelection() tests m_editButton first.
QList<QPushButton*> PrefsTemplatesViewController::templateActionButtons() const
{
    return { m_editButton, m_viewEntriesButton, m_removeButton, m_newEntryButton };
}

// Only builds and lays out the widgets; viewDidLoad() connects them. The returned view has no
// parent yet, while everything inside it is its child and is deleted with it.
QWidget* PrefsTemplatesViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsTemplatesView"));
    auto* intro = new QLabel(
        QMMainLocalizedString(QStringLiteral("Templates give new entries a starting text, journal and tags."),
            QStringLiteral("Templates pane explanation")),
        view);
    intro->setWordWrap(true);

    m_tableView = new QTableView(view);
    m_tableView->setObjectName(QStringLiteral("templatesTableView"));
    m_tableView->setAccessibleName(prefLocalizedDisplayName());
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing in place switched off, a double click is free to open the template editor.
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setShowGrid(false);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(QMXPrefsTemplatesModel::NameColumn, QHeaderView::Stretch);
    m_tableView->horizontalHeader()->setSectionResizeMode(
        QMXPrefsTemplatesModel::CountColumn, QHeaderView::ResizeToContents);
    // Without this policy the table doesn't emit customContextMenuRequested, and the row menu
    // would never open.
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);

    auto makeButton = [view](const QString& title, const char* name) {
        auto* button = new QPushButton(title, view);
        button->setObjectName(QString::fromLatin1(name));
        // In a dialog a push button is an auto-default one unless told otherwise, and Return could
        // then press it.
        button->setAutoDefault(false);
        return button;
    };
    m_newTemplateButton = makeButton(
        QMMainLocalizedString(QStringLiteral("New Template"), QStringLiteral("Button title")), "newTemplateButton");
    m_editButton
        = makeButton(QMMainLocalizedString(QStringLiteral("Edit"), QStringLiteral("Button title")), "editButton");
    m_removeButton
        = makeButton(QMMainLocalizedString(QStringLiteral("Remove"), QStringLiteral("Button title")), "removeButton");
    m_viewEntriesButton = makeButton(
        QMMainLocalizedString(QStringLiteral("View Entries"), QStringLiteral("Button title")), "viewEntriesButton");
    m_newEntryButton = makeButton(
        QMMainLocalizedString(QStringLiteral("New Entry"), QStringLiteral("Button title")), "newEntryButton");
    m_galleryButton = makeButton(
        QMMainLocalizedString(QStringLiteral("Template Gallery…"), QStringLiteral("Button title")), "galleryButton");

    // One menu serves all rows. It doesn't know its row: m_clickedRow is set and the items are
    // enabled anew each time before it pops up.
    m_rowMenu = new QMenu(view);
    m_editMenuItem
        = m_rowMenu->addAction(QMMainLocalizedString(QStringLiteral("Edit Template…"), QStringLiteral("Menu item")));
    m_viewEntriesMenuItem
        = m_rowMenu->addAction(QMMainLocalizedString(QStringLiteral("View Entries"), QStringLiteral("Menu item")));
    m_newEntryMenuItem = m_rowMenu->addAction(
        QMMainLocalizedString(QStringLiteral("New Entry from Template"), QStringLiteral("Menu item")));
    m_rowMenu->addSeparator();
    m_removeMenuItem
        = m_rowMenu->addAction(QMMainLocalizedString(QStringLiteral("Remove Template"), QStringLiteral("Menu item")));
    platform::keepMenuMnemonics(m_rowMenu);

    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_newTemplateButton);
    rowButtons->addWidget(m_editButton);
    rowButtons->addWidget(m_removeButton);
    rowButtons->addStretch(1);
    rowButtons->addWidget(m_viewEntriesButton);
    rowButtons->addWidget(m_newEntryButton);
    auto* galleryRow = new QHBoxLayout;
    galleryRow->addStretch(1);
    galleryRow->addWidget(m_galleryButton);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(intro);
    layout->addWidget(m_tableView, 1);
    layout->addLayout(rowButtons);
    layout->addLayout(galleryRow);
    view->resize(620, 420);
    return view;
}

// Connects everything before the first fill, so that the buttons already follow the model. The
// stored templates are shown at once, and the service's answer later leads to a second fill.
void PrefsTemplatesViewController::viewDidLoad()
{
    if (m_context)
        m_changes = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextObjectsDidChangeNotification, m_context.get(), {},
            [this](const platform::Notification& notification) { objectsDidChange(notification); });

    // The table passes itself as the sender, which makes getIndex() use the row stored here and
    // not the selection.
    connect(m_tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        m_clickedRow = index.isValid() ? index.row() : -1;
        editTemplate(m_tableView);
    });
    // The row under the pointer counts, which need not be the selected one; off the rows it is -1,
    // and the four items are disabled. The point is in viewport coordinates, so it is mapped from
    // the viewport: mapping it from the table would shift the menu by the height of the header.
    // popup() returns at once, so m_clickedRow has to keep its value until an item is triggered.
    connect(m_tableView, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_tableView->indexAt(point);
        m_clickedRow = index.isValid() ? index.row() : -1;
        for (QAction* item : m_rowMenu->actions())
            item->setEnabled(validateMenuItem(item));
        m_rowMenu->popup(m_tableView->viewport()->mapToGlobal(point));
    });
    connect(m_newTemplateButton, &QPushButton::clicked, this, [this] { createNewTemplate(); });
    // Each button and menu item passes itself on, because getIndex() tells from the sender's type
    // which row is meant.
    connect(m_editButton, &QPushButton::clicked, this, [this] { editTemplate(m_editButton); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeTemplate(m_removeButton); });
    connect(m_viewEntriesButton, &QPushButton::clicked, this, [this] { viewEntriesForTemplate(m_viewEntriesButton); });
    connect(m_newEntryButton, &QPushButton::clicked, this, [this] { newEntryWithTemplate(m_newEntryButton); });
    connect(m_galleryButton, &QPushButton::clicked, this, [this] { openGallery(); });
    connect(m_editMenuItem, &QAction::triggered, this, [this] { editTemplate(m_editMenuItem); });
    connect(
        m_viewEntriesMenuItem, &QAction::triggered, this, [this] { viewEntriesForTemplate(m_viewEntriesMenuItem); });
    connect(m_newEntryMenuItem, &QAction::triggered, this, [this] { newEntryWithTemplate(m_newEntryMenuItem); });
    connect(m_removeMenuItem, &QAction::triggered, this, [this] { removeTemplate(m_removeMenuItem); });
    // This is the selection model that setModel() created in loadView(). Giving the table another
    // model later would create a new one, and this connection would stay with the old.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { updateButtonsBasedOnSelection(); });
    // A reset clears the selection without emitting selectionChanged, so without this the buttons
    // would stay enabled for a row no longer selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtonsBasedOnSelection(); });

    updateButtonsBasedOnSelection();
    updateTemplates();
    // The row buttons are already off, as an empty list has no selection. These two don't depend
    // on a selection and have to be switched off by hand.
    if (!m_context) {
        m_newTemplateButton->setEnabled(false);
        m_galleryButton->setEnabled(false);
        return;
    }

    std::shared_ptr<QMSuggestedTemplateService> service
        = m_environment.serviceFactory ? m_environment.serviceFactory() : nullptr;
    if (!service)
        return;
    // The answer may come after the pane is gone. The QPointer is null by then, where a captured
    // `this` would dangle. A failure is logged and leaves the list as it is.
    QPointer<PrefsTemplatesViewController> self(this);
    service->updateSuggestedTemplates(QMTemplateCategory::Version::v1, [self](QMStatus status) {
        if (!status.ok()) {
            QMLogError("%@",
                QStringLiteral("Error updating v1 templates in template prefs window: ")
                    + status.error().description());
            return;
        }
        if (self)
            self->updateTemplates();
    });
}

// Replaces the whole list from the pane's own context, so the templates in the model belong to
// m_context and not to the main context. The other methods rely on this when they delete or edit a
// template directly.
void PrefsTemplatesViewController::updateTemplates()
{
    if (!m_context)
        return;
    m_model->setTemplates(QMTemplate::sortedUserCreatedTemplates(nullptr, *m_context), *m_context);
}

// Categories count as well as templates; a change to other entities alone is ignored. The reload
// is put off to the main queue, so the model isn't refilled while the context is still reporting
// its change.
void PrefsTemplatesViewController::objectsDidChange(const platform::Notification& notification)
{
    if (managedObjectIDsOfEntity(notification, QMTemplate::entityName()).isEmpty()
        && managedObjectIDsOfEntity(notification, QMTemplateCategory::entityName()).isEmpty())
        return;
    // One reload for a burst of changes.
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QPointer<PrefsTemplatesViewController> self(this);
    platform::DispatchQueue::main().async([self] {
        if (!self)
            return;
        // Cleared before the reload, so that a change arriving while it runs queues another one.
        // Ten changes reported before this point lead to a single reload.
        self->m_reloadQueued = false;
        if (self->isViewLoaded())
            self->updateTemplates();
    });
}

// Returns -1 when nothing is selected or there is no table yet. Callers pass that straight to the
// model's templateAt() and expect null for it.
int PrefsTemplatesViewController::selectedRow() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return -1;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PrefsTemplatesViewController::deselectAll()
{
    if (m_tableView && m_tableView->selectionModel())
        m_tableView->selectionModel()->clearSelection();
}

QWidget* PrefsTemplatesViewController::preferencesWindow() const
{
    QWidget* view = viewIfLoaded();
    return view ? view->window() : nullptr;
}

// Finds the row an action is meant for: the selected one for a button, the one last clicked for a
// menu item or the table itself. With row 0 selected and the menu opened on row 3, Edit in the
// menu gives 3 and the Edit button gives 0. The result can be -1.
int PrefsTemplatesViewController::getIndex(QObject* sender) const
{
    if (qobject_cast<QPushButton*>(sender))
        return selectedRow();
    if (qobject_cast<QAction*>(sender) || sender == m_tableView)
        return m_clickedRow;
    QMXLogWarn("%@",
        QStringLiteral("Unexpected sender (") + QString::fromLatin1(sender ? sender->metaObject()->className() : "null")
            + QStringLiteral(") passed to getIndex in the templates pref pane, returning selected row."));
    return selectedRow();
}

void PrefsTemplatesViewController::updateButtonsBasedOnSelection()
{
    if (!m_editButton)
        return;
    const int row = selectedRow();
    QMTemplate* selected = m_model->templateAt(row);
    // All four follow the selection first; View Entries is then narrowed further, since a template
    // without entries has nothing to show.
    for (QPushButton* button : templateActionButtons())
        button->setEnabled(selected != nullptr);
    if (selected)
        m_viewEntriesButton->setEnabled(m_model->entryCountAt(row) > 0);
}

// The menu's counterpart of updateButtonsBasedOnSelection(), judged by m_clickedRow, so it holds
// only after the menu request has stored the row. Anything else in the menu, such as the
// separator, stays enabled.
bool PrefsTemplatesViewController::validateMenuItem(QAction* item) const
{
    if (item == m_viewEntriesMenuItem)
        return m_model->templateAt(m_clickedRow) && m_model->entryCountAt(m_clickedRow) > 0;
    if (item == m_editMenuItem || item == m_newEntryMenuItem || item == m_removeMenuItem)
        return m_model->templateAt(m_clickedRow) != nullptr;
    return true;
}

void PrefsTemplatesViewController::createNewTemplate()
{
    deselectAll();
    openTemplateEditorWith(nullptr);
}

void PrefsTemplatesViewController::editTemplate(QObject* sender)
{
    // Fetched before deselectAll(): for a button the row comes from the selection, which is empty
    // afterwards. The other methods that take a sender keep the same order.
    QMTemplate* aTemplate = m_model->templateAt(getIndex(sender));
    if (!aTemplate)
        return;
    deselectAll();
    openTemplateEditorWith(aTemplate);
}

void PrefsTemplatesViewController::removeTemplate(QObject* sender)
{
    QMTemplate* aTemplate = m_model->templateAt(getIndex(sender));
    if (!aTemplate || !m_context)
        return;
    deselectAll();
    // The model isn't touched here. The deletion makes the context report a change, and
    // objectsDidChange() reloads the list from that.
    m_context->deleteObject(aTemplate);
    saveIfPossible(*m_context);
}

// Shows the editor as a sheet working on an object in m_context. OK saves that context, and any
// other answer rolls it back. Null stands for a new template.
void PrefsTemplatesViewController::openTemplateEditorWith(QMTemplate* aTemplate)
{
    if (!m_context)
        return;
    QWidget* window = preferencesWindow();
    // One sheet at a time, as the editor and the gallery share m_context: a rollback by one would
    // throw away unsaved changes of the other.
    if (!window || m_editor || m_gallery)
        return;
    // A new template is inserted before the sheet opens, so cancelling has to remove it again. A
    // suggested template is never edited itself; the user gets a copy of it, which counts as added
    // when saved.
    QMTemplate* edited = aTemplate;
    if (!edited)
        edited = QMTemplate::createUserCreatedTemplateWithOrder(*m_context);
    else if (edited->isSuggestedValue())
        edited = edited->userCreatedCopy();
    m_editor = std::make_unique<QMXTemplateEditorWindowController>(edited, *m_context);
    // The controller calls this from its own code, so it must not be destroyed here; deleteLater()
    // puts that off to the event loop. Releasing the pointer also lets the next sheet open.
    const bool begun = m_editor->beginSheet(window, [this, edited](platform::ModalResponse response) {
        if (m_editor)
            m_editor.release()->deleteLater();
        if (response == platform::ModalResponseOK) {
            // Asked before the save, after which the object no longer counts as inserted. Without
            // that order a new template would not be tracked; an edited one is saved without
            // tracking.
            const bool added = edited->isInserted();
            saveIfPossible(*m_context);
            if (added)
                QMEventTrackingManager::trackTemplateAdded(edited);
        } else
            m_context->rollback();
    });
    if (!begun) {
        // No sheet appeared, so there will be no answer to clean up after. The rollback removes
        // the template or copy that was inserted for the editor.
        m_editor.reset();
        m_context->rollback();
    }
}

// Shares the context and the one-sheet rule with openTemplateEditorWith(), and the gallery gets
// the same service factory as the pane. Unlike there, nothing has been inserted beforehand, so a
// sheet that fails to open needs no rollback.
void PrefsTemplatesViewController::openGallery()
{
    if (!m_context)
        return;
    QWidget* window = preferencesWindow();
    if (!window || m_editor || m_gallery)
        return;
    deselectAll();
    m_gallery = std::make_unique<QMXTemplateGalleryWindowController>(*m_context);
    m_gallery->setServiceFactory(m_environment.serviceFactory);
    const bool begun = m_gallery->beginSheet(window, [this](platform::ModalResponse) {
        // The gallery saved or rolled back the context itself.
        if (m_gallery)
            m_gallery.release()->deleteLater();
    });
    if (!begun)
        m_gallery.reset();
}

void PrefsTemplatesViewController::viewEntriesForTemplate(QObject* sender)
{
    QMTemplate* aTemplate = m_model->templateAt(getIndex(sender));
    if (!aTemplate)
        return;
    platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    // The template belongs to the pane's context, while the journal windows show objects of the
    // main one. Taking the entries from the main context's template gives objects those windows
    // can select. Null means the main context doesn't have it.
    QMTemplate* source = main ? inContext(aTemplate, *main) : nullptr;
    const QList<QMEntry*> entries = source ? source->entries() : QList<QMEntry*>();
    // Tested before deselectAll(), so the selection stays when there is nothing to show.
    if (entries.isEmpty())
        return;
    deselectAll();
    if (m_environment.showEntries)
        m_environment.showEntries(entries);
}

// Takes the template's own journal if it has one that isn't hidden, then the first by sort order
// of those selected in the front window, and finally the default journal. A hidden flag that was
// never set counts as not hidden.
QMJournal* PrefsTemplatesViewController::journalForNewEntry(
    QMTemplate* source, platform::ManagedObjectContext& main) const
{
    if (source) {
        QMJournal* journal = source->journal();
        if (journal && !journal->hidden().value_or(false))
            return journal;
    }
    if (m_environment.frontWindowJournals) {
        QMJournal* first = nullptr;
        qint64 firstOrder = std::numeric_limits<qint64>::max();
        for (QMJournal* journal : m_environment.frontWindowJournals()) {
            // The window's journals may come from another context, and the new entry can only
            // point to an object of its own. Those that `main` doesn't have are passed over.
            QMJournal* own = inContext(journal, main);
            if (!own)
                continue;
            const qint64 order = own->sortOrder() ? qint64(*own->sortOrder()) : std::numeric_limits<qint64>::max();
            // A journal without a sort order gets the largest value and so comes last: of 4, 1 and
            // none, the one with 1 wins. Testing `first` as well lets such a journal be chosen
            // when it is the only one, since the largest value isn't less than itself.
            if (!first || order < firstOrder) {
                first = own;
                firstOrder = order;
            }
        }
        if (first)
            return first;
    }
    return QMJournal::defaultJournalInContext(main);
}

// Creates the entry in the main context, fills it from the template, saves it and opens its
// window. All conditions are checked before anything is inserted, so leaving early has nothing to
// undo.
void PrefsTemplatesViewController::newEntryWithTemplate(QObject* sender)
{
    QMTemplate* aTemplate = m_model->templateAt(getIndex(sender));
    platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    QWidget* window = preferencesWindow();
    if (!aTemplate || !main || aTemplate->uuid().isEmpty() || !window)
        return;
    deselectAll();
    // Looked up by uuid, which is why an empty one was refused above. Null is allowed here: the
    // entry is then made without the template's tags and text, and journalForNewEntry() goes on to
    // its other choices.
    QMTemplate* source = QMTemplate::templateWith(aTemplate->uuid(), *main);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(main);
    entry->setTemplate(source);
    entry->setJournal(journalForNewEntry(source, *main));
    if (source) {
        // Kept in a local so that begin() and end() belong to the same set when the list is built
        // from them.
        const QSet<QMTag*> tags = source->tagObjects();
        entry->setTags(QList<QMTag*>(tags.begin(), tags.end()));
        entry->setRichTextJSON(source->richTextJSON());
    }
    // Depends on the user's preference. The empty callback means that nothing here waits for the
    // location or the weather.
    if (QMXPrefs::sharedPrefs().addLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    // Saved before the window opens, so the entry is handed over after the attempt to store it.
    saveIfPossible(*main);
    QMXTrackNewEntry(entry, true);
    if (m_environment.openEntryWindow)
        m_environment.openEntryWindow(entry, window);
}
