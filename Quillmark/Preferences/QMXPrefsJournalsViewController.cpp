// The Journals pane: visible journals listed, created, edited, reordered by dragging, opened and
// deleted.
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"

#include "Quillmark/Preferences/QMXPrefsStore.h"
#include "Quillmark/Preferences/QMXDeleteJournalConfirmationAlert.h"
#include "Quillmark/Preferences/QMXPlaceholderText.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXEncryptionKeyScreens.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pickers/QMXJournalPickerCellView.h"
#include "QMXKit/Pickers/QMXJournalPickerListModel.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

// The kit's journal rows, draggable, a little lower than the picker's.
class QMXPrefsJournalsListModel : public QMXJournalPickerListModel {
public:
    using QMXJournalPickerListModel::QMXJournalPickerListModel;
    int rowHeight = 36;

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = QMXJournalPickerListModel::flags(index);
        return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::SizeHintRole && index.isValid())
            return QSize(0, rowHeight);
        return QMXJournalPickerListModel::data(index, role);
    }
};

// The list: drags a row as its journal's URI, takes drops of its own rows.
class QMXPrefsJournalsTableView : public InteractionTableView, public platform::DraggingDestination {
public:
    QMXPrefsJournalsTableView(QMXPrefsJournalsViewController& pane, QWidget* parent)
        : InteractionTableView(parent)
        , m_pane(pane)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        platform::DropTarget::registerForDraggedTypes(viewport(), this, { QuillmarkDraggedJournal });
    }

    int dropRowAt(QPoint viewportPoint) const
    {
        const QModelIndex index = indexAt(viewportPoint);
        if (!index.isValid())
            return model() ? model()->rowCount() : 0;
        const QRect rect = visualRect(index);
        return viewportPoint.y() < rect.center().y() ? index.row() : index.row() + 1;
    }
    int dropRow() const { return m_dropRow; }

    Qt::DropAction draggingEntered(platform::DraggingInfo& info) override { return draggingUpdated(info); }
    Qt::DropAction draggingUpdated(platform::DraggingInfo& info) override
    {
        if (!m_pane.validateDrop(info.draggingSource())) {
            setDropIndicator(-1);
            return Qt::IgnoreAction;
        }
        setDropIndicator(dropRowAt(viewport()->mapFromGlobal(info.draggingLocation())));
        return Qt::MoveAction;
    }
    void draggingExited() override { setDropIndicator(-1); }
    bool performDragOperation(platform::DraggingInfo& info) override
    {
        const int row = dropRowAt(viewport()->mapFromGlobal(info.draggingLocation()));
        setDropIndicator(-1);
        if (!m_pane.validateDrop(info.draggingSource()))
            return false;
        const platform::Pasteboard pasteboard = info.draggingPasteboard();
        if (!pasteboard.types().contains(QuillmarkDraggedJournal) || pasteboard.items().isEmpty())
            return false;
        const std::optional<QString> text = pasteboard.items().first().stringForType(QuillmarkDraggedJournal);
        if (!text)
            return false;
        return m_pane.acceptDrop(QUrl(*text), row);
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        if (selected.isEmpty())
            return;
        const int row = selected.first().row();
        const QUrl uri = m_pane.draggedURIForRow(row);
        if (uri.isEmpty())
            return;
        platform::PasteboardItem item;
        item.setString(uri.toString(QUrl::FullyEncoded), QuillmarkDraggedJournal);
        QPixmap image;
        if (QWidget* rowView = indexWidget(model()->index(row, 0)))
            image = rowView->grab();
        platform::DraggingSession::begin(this, { item }, image);
    }
    void paintEvent(QPaintEvent* event) override
    {
        InteractionTableView::paintEvent(event);
        if (m_dropRow < 0 || !model())
            return;
        // The line between the rows where the journal would land.
        const int rows = model()->rowCount();
        int y = 0;
        if (m_dropRow < rows)
            y = visualRect(model()->index(m_dropRow, 0)).top();
        else if (rows > 0)
            y = visualRect(model()->index(rows - 1, 0)).bottom();
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(4, y, viewport()->width() - 4, y);
    }

private:
    void setDropIndicator(int row)
    {
        if (m_dropRow == row)
            return;
        m_dropRow = row;
        viewport()->update();
    }

    QMXPrefsJournalsViewController& m_pane;
    int m_dropRow = -1;
};

namespace {

// A save to the pane's store by another context (one without parent, or an
// ancestor of the pane's) that lists changed objects.
bool savedVisibleChangesFor(platform::ManagedObjectContext& receiver, const platform::Notification& notification)
{
    const auto* sender = static_cast<const platform::ManagedObjectContext*>(notification.object);
    if (!sender || sender == &receiver || !sender->persistentStoreCoordinator()
        || sender->persistentStoreCoordinator() != receiver.persistentStoreCoordinator())
        return false;
    bool changes = false;
    for (const QString& key : { platform::NSInsertedObjectsKey, platform::NSUpdatedObjectsKey,
             platform::NSDeletedObjectsKey, platform::NSRefreshedObjectsKey })
        changes = changes || !notification.userInfo.value(key).toList().isEmpty();
    if (!changes)
        return false;
    if (!sender->parentContext())
        return true;
    for (platform::ManagedObjectContext* ancestor = receiver.parentContext(); ancestor;
         ancestor = ancestor->parentContext())
        if (ancestor == sender)
            return true;
    return false;
}

} // namespace

QMXPrefsJournalsViewController::Environment QMXPrefsJournalsViewController::defaultEnvironment()
{
    Environment environment;
    environment.makeContext = []() -> std::unique_ptr<platform::ManagedObjectContext> {
        std::unique_ptr<platform::ManagedObjectContext> context = QMXNewPrefsContext(QStringLiteral("journal-prefs"));
        if (context)
            context->setUndoManager(nullptr);
        return context;
    };
    environment.syncEnabled = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        return services && services->syncEnabled();
    };
    environment.masterKeyAvailable = [] { return UserMasterKeyObjC::localMasterKeyExists(); };
    environment.showEncryptionKey = [](QWidget* window) { QMXShowEncryptionKey(window); };
    environment.showEncryptionKeyImportPrompt = [](QWidget* window) { QMXShowEncryptionKeyImportPrompt(window); };
    environment.openJournalWindow = [](QMJournal* journal, QWidget* beside) {
        QMJournal* mainJournal = QMXJournalInMainContext(journal);
        if (!mainJournal)
            return;
        if (QMXManagedJournalWindow* window
            = QMXWindowManager::shared().addNewSinglePaneWindowNextToWindow(beside, { mainJournal }))
            window->showWindow();
    };
    environment.editSheet = QMXEditJournalViewController::defaultEnvironment();
    environment.selectiveSyncSheet = QMXPrefsSelectiveSyncViewController::defaultEnvironment();
    return environment;
}

QString QMXPrefsJournalsViewController::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(
        QStringLiteral("Journals"), QStringLiteral("The name of the 'Journals' preferences tab."));
}

QIcon QMXPrefsJournalsViewController::prefItemImageIcon()
{
    return QIcon::fromTheme(QStringLiteral("bookmark-new"),
        QIcon::fromTheme(QStringLiteral("user-bookmarks"), QApplication::style()->standardIcon(QStyle::SP_DirIcon)));
}

QMXPrefsJournalsViewController::QMXPrefsJournalsViewController(QObject* parent)
    : QMXPrefsJournalsViewController(defaultEnvironment(), parent)
{
}

QMXPrefsJournalsViewController::QMXPrefsJournalsViewController(Environment environment, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(std::move(environment))
{
    m_context = m_environment.makeContext ? m_environment.makeContext() : nullptr;
    if (!m_context)
        return;
    platform::ManagedObjectContext* receiver = m_context.get();
    QPointer<QMXPrefsJournalsViewController> self = this;
    m_saveObserver
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            nullptr, {}, [receiver, self](const platform::Notification& notification) {
                // Asked on the saving thread, while the sender surely exists.
                if (!savedVisibleChangesFor(*receiver, notification))
                    return;
                receiver->perform([receiver, self, notification] {
                    if (!self)
                        return;
                    receiver->mergeChangesFromContextDidSaveNotification(notification);
                    self->reloadJournals();
                });
            });
    m_keyObserver = platform::NotificationCenter::defaultCenter().addObserver(QMXImportedMasterKeyNotification, nullptr,
        platform::DispatchQueue::main().executor(), [self](const platform::Notification&) {
            if (self)
                self->updateAuxiliaryViews();
        });
}

QMXPrefsJournalsViewController::~QMXPrefsJournalsViewController()
{
    m_saveObserver.reset();
    m_keyObserver.reset();
    delete m_editSheet.data();
    delete m_selectiveSyncSheet.data();
    delete viewIfLoaded();
}

InteractionTableView* QMXPrefsJournalsViewController::tableView() const
{
    return m_tableView;
}

QWidget* QMXPrefsJournalsViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("QMXPrefsJournalsView"));
    m_model = new QMXPrefsJournalsListModel(view);
    m_model->rowHeight = qMax(36, view->fontMetrics().height() + 18);
    m_tableView = new QMXPrefsJournalsTableView(*this, view);
    m_tableView->setObjectName(QStringLiteral("journalsTableView"));
    m_tableView->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Journals"), QStringLiteral("Accessible name of the journal list of the Journals pane")));
    m_tableView->setModel(m_model);
    m_tableView->setInteractionDelegate(this);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(
        m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });

    m_addButton = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QString(), view);
    m_addButton->setObjectName(QStringLiteral("addJournalButton"));
    m_addButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("New Journal"), QStringLiteral("Accessible name of the button that creates a journal")));
    m_addButton->setToolTip(m_addButton->accessibleName());
    if (m_addButton->icon().isNull())
        m_addButton->setText(QStringLiteral("+"));
    m_addButton->setAutoDefault(false);
    connect(m_addButton, &QPushButton::clicked, this, &QMXPrefsJournalsViewController::createNewJournal);
    m_removeButton = new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QString(), view);
    m_removeButton->setObjectName(QStringLiteral("removeJournalButton"));
    m_removeButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Delete Journal"),
        QStringLiteral("Accessible name of the button that deletes the selected journal")));
    m_removeButton->setToolTip(m_removeButton->accessibleName());
    if (m_removeButton->icon().isNull())
        m_removeButton->setText(QStringLiteral("−"));
    m_removeButton->setAutoDefault(false);
    connect(m_removeButton, &QPushButton::clicked, this, &QMXPrefsJournalsViewController::removeJournalAction);

    m_visibleJournalCountTF = new QLabel(view);
    m_visibleJournalCountTF->setObjectName(QStringLiteral("visibleJournalCountTF"));
    m_visibleJournalCountTF->setWordWrap(true);
    m_selectiveSyncButton = new QPushButton(QMMainLocalizedString(QStringLiteral("Choose Journals…"),
                                                QStringLiteral("Button that opens the selective sync sheet")),
        view);
    m_selectiveSyncButton->setObjectName(QStringLiteral("selectiveSyncButton"));
    m_selectiveSyncButton->setAutoDefault(false);
    connect(m_selectiveSyncButton, &QPushButton::clicked, this, &QMXPrefsJournalsViewController::openSelectiveSync);
    m_showEncryptionKeyButton = new QPushButton(view);
    m_showEncryptionKeyButton->setObjectName(QStringLiteral("showEncryptionKeyButton"));
    m_showEncryptionKeyButton->setAutoDefault(false);
    connect(m_showEncryptionKeyButton, &QPushButton::clicked, this,
        &QMXPrefsJournalsViewController::clickedShowEncryptionKey);

    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(2);
    listButtons->addWidget(m_addButton);
    listButtons->addWidget(m_removeButton);
    listButtons->addStretch();
    listButtons->addWidget(m_showEncryptionKeyButton);
    auto* syncRow = new QHBoxLayout;
    syncRow->addWidget(m_visibleJournalCountTF, 1);
    syncRow->addWidget(m_selectiveSyncButton);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(m_tableView);
    layout->addLayout(listButtons);
    layout->addSpacing(6);
    layout->addLayout(syncRow);
    layout->addStretch();
    view->setMinimumWidth(view->fontMetrics().averageCharWidth() * 70);
    return view;
}

void QMXPrefsJournalsViewController::viewDidLoad()
{
    reloadJournals();
}

void QMXPrefsJournalsViewController::viewWillAppear()
{
    updateAuxiliaryViews();
}

void QMXPrefsJournalsViewController::didBecomeActive()
{
    if (m_tableView)
        m_tableView->setFocus();
}

void QMXPrefsJournalsViewController::viewWillDisappear()
{
    if (m_tableView)
        m_tableView->setFocus();
}

void QMXPrefsJournalsViewController::reloadJournals()
{
    if (!m_tableView)
        return;
    QMJournal* selected = m_selectedJournal;
    m_journals.clear();
    if (m_context) {
        QMResult<platform::FetchRequestResult> fetched = m_context->executeFetchRequest(
            QMJournal::fetchRequestWithPredicate(QMJournal::predicateForVisibleJournals()));
        if (fetched) {
            for (platform::ManagedObject* object : fetched->objects)
                if (auto* journal = dynamic_cast<QMJournal*>(object))
                    m_journals.append(journal);
        }
    }
    QList<QMXJournalPickerOptionPtr> options;
    for (QMJournal* journal : std::as_const(m_journals)) {
        QMXJournalPickerOptionPtr option = QMXJournalPickerOption::optionWithJournal(journal);
        options.append(option ? option : QMXJournalPickerOption::create());
    }
    const QSignalBlocker blocker(m_tableView->selectionModel());
    m_model->setOptions(options);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto* rowView = new QMXJournalPickerRowView;
        rowView->setDrawSeparator(true);
        QMXJournalPickerCellView* cell = rowView->cellView();
        cell->setShowPopoutButton(true);
        cell->setShowDragAndDropIcon(true);
        cell->setShowJournalCheckbox(false);
        cell->setShowJournalInfoButton(true);
        rowView->applyOption(*m_model->optionForRow(row));
        QMJournal* journal = m_journals.at(row);
        cell->popoutButton()->setAccessibleName(QMMainLocalizedString(QStringLiteral("Open %1 in a new window"),
            QStringLiteral("Accessible name of a journal row's pop-out button"))
                                                    .arg(journal->name()));
        cell->journalInfoButton()->setAccessibleName(QMMainLocalizedString(
            QStringLiteral("Settings of %1"), QStringLiteral("Accessible name of a journal row's info button"))
                                                         .arg(journal->name()));
        connect(cell, &QMXJournalPickerCellView::infoButtonSelected, this, [this](QMXJournalPickerCellView* sender) {
            if (QMJournal* represented = sender->option() ? sender->option()->representedObject() : nullptr)
                editJournal(represented);
        });
        connect(cell, &QMXJournalPickerCellView::popoutButtonSelected, this, [this](QMXJournalPickerCellView* sender) {
            if (QMJournal* represented = sender->option() ? sender->option()->representedObject() : nullptr)
                popoutJournal(represented);
        });
        m_tableView->setIndexWidget(m_model->index(row), rowView);
    }
    const int row = m_journals.indexOf(selected);
    m_selectedJournal = row >= 0 ? selected : nullptr;
    if (row >= 0)
        m_tableView->setCurrentIndex(m_model->index(row));
    else
        m_tableView->clearSelection();
    for (int index = 0; index < m_model->rowCount(); ++index)
        if (QMXJournalPickerRowView* rowView = rowViewAtIndex(index))
            rowView->setSelected(index == row);
    updateAuxiliaryViews();
}

void QMXPrefsJournalsViewController::selectionChanged()
{
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    m_selectedJournal = journalForRow(row);
    for (int index = 0; index < m_model->rowCount(); ++index)
        if (QMXJournalPickerRowView* rowView = rowViewAtIndex(index))
            rowView->setSelected(index == row);
    m_removeButton->setEnabled(m_selectedJournal != nullptr);
}

QMJournal* QMXPrefsJournalsViewController::journalForRow(int row) const
{
    return row >= 0 && row < m_journals.size() ? m_journals.at(row) : nullptr;
}

QMXJournalPickerRowView* QMXPrefsJournalsViewController::rowViewAtIndex(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return nullptr;
    return qobject_cast<QMXJournalPickerRowView*>(m_tableView->indexWidget(m_model->index(row)));
}

QMXJournalPickerCellView* QMXPrefsJournalsViewController::cellViewAtIndex(int row) const
{
    QMXJournalPickerRowView* rowView = rowViewAtIndex(row);
    return rowView ? rowView->cellView() : nullptr;
}

void QMXPrefsJournalsViewController::updateAuxiliaryViews()
{
    if (!m_tableView)
        return;
    updateSelectiveSyncStatus();
    updateDynamicHeightConstraint();
    updateShowEncryptionKeyButton();
    m_removeButton->setEnabled(m_selectedJournal != nullptr);
}

void QMXPrefsJournalsViewController::updateSelectiveSyncStatus()
{
    const bool sync = m_environment.syncEnabled && m_environment.syncEnabled();
    if (sync && m_context) {
        m_selectiveSyncButton->show();
        m_visibleJournalCountTF->setText(
            QMXFillPlaceholders(QMMainLocalizedString(QStringLiteral("Syncing %lu of %lu journals."),
                                    QStringLiteral("Tells user how many journals are syncing or not.")),
                { QString::number(QMJournal::countOfVisibleJournalsInContext(*m_context)),
                    QString::number(QMJournal::allJournalsThatShouldSyncInContext(*m_context).size()) }));
    } else {
        m_visibleJournalCountTF->setText(QMMainLocalizedString(QStringLiteral("Sync is currently disabled."),
            QStringLiteral("Message displayed on the Journal editing pref pane, at the top if sync is disabled.")));
        m_selectiveSyncButton->hide();
    }
}

void QMXPrefsJournalsViewController::updateDynamicHeightConstraint()
{
    int height = 0;
    if (m_model->rowCount() > 0) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            height += m_tableView->sizeHintForRow(row);
        height = qMin(height, MaximumListHeight);
    }
    m_dynamicHeight = height;
    const int frame = m_tableView->frameWidth() * 2;
    m_tableView->setFixedHeight(height + frame);
}

void QMXPrefsJournalsViewController::updateShowEncryptionKeyButton()
{
    if (m_environment.masterKeyAvailable && m_environment.masterKeyAvailable()) {
        m_showEncryptionKeyButton->show();
        m_showEncryptionKeyButton->setPalette(QPalette());
        m_showEncryptionKeyButton->setText(QMMainLocalizedString(
            QStringLiteral("Show Encryption Key"), QStringLiteral("Text for a button that shows an encryption key.")));
        return;
    }
    bool encryptedJournal = false;
    bool userKey = false;
    if (m_context) {
        for (QMJournal* journal : QMJournal::allJournalsThatShouldSyncInContext(*m_context)) {
            if (!journal->hiddenValue() && journal->wantsEncryptionValue()) {
                encryptedJournal = true;
                break;
            }
        }
        QMUser* user = QMUser::currentUserInContext(*m_context);
        userKey = user && !user->userKeyFingerprint().isEmpty();
    }
    m_showEncryptionKeyButton->setVisible(encryptedJournal && userKey);
    m_showEncryptionKeyButton->setText(QMMainLocalizedString(QStringLiteral("Enter Encryption Key"),
        QStringLiteral("Text for a button that allows the user to enter an encryption key")));
    QPalette palette = m_showEncryptionKeyButton->palette();
    palette.setColor(
        QPalette::ButtonText, platform::readableOn(QColor(0xE0, 0x1B, 0x24), { palette.color(QPalette::Button) }));
    m_showEncryptionKeyButton->setPalette(palette);
}

QWidget* QMXPrefsJournalsViewController::paneWindow() const
{
    QWidget* view = viewIfLoaded();
    return view ? view->window() : nullptr;
}

void QMXPrefsJournalsViewController::createNewJournal()
{
    editJournal(nullptr);
}

void QMXPrefsJournalsViewController::editJournal(QMJournal* journal)
{
    if (m_editSheet || !m_context)
        return;
    auto* sheet = new QMXEditJournalViewController(m_environment.editSheet, this);
    if (journal)
        sheet->setJournal(journal);
    m_editSheet = sheet;
    if (!sheet->beginSheet(paneWindow(), [sheet](platform::ModalResponse) { sheet->deleteLater(); })) {
        m_editSheet = nullptr;
        delete sheet;
    }
}

void QMXPrefsJournalsViewController::startEditingJournalAtRow(int)
{
    editJournal(m_selectedJournal);
}

bool QMXPrefsJournalsViewController::interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int row)
{
    startEditingJournalAtRow(row);
    return true;
}

bool QMXPrefsJournalsViewController::interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView&, int row)
{
    startEditingJournalAtRow(row);
    return true;
}

void QMXPrefsJournalsViewController::popoutJournal(QMJournal* journal)
{
    if (journal && m_environment.openJournalWindow)
        m_environment.openJournalWindow(journal, paneWindow());
}

void QMXPrefsJournalsViewController::selectJournal(QMJournal* journal)
{
    view();
    QMJournal* own = nullptr;
    if (journal && m_context) {
        QMResult<platform::ManagedObject*> found = m_context->existingObjectWithID(journal->objectID());
        own = found ? dynamic_cast<QMJournal*>(*found) : nullptr;
    }
    const int row = m_journals.indexOf(own);
    if (row < 0) {
        QMXLogWarn("Could not lookup journal (%@) in (%s), object was not found.",
            journal ? journal->name() : QStringLiteral("(null)"),
            QStringLiteral("-[QMXPrefsJournalsViewController selectJournal:]"));
        return;
    }
    m_tableView->setCurrentIndex(m_model->index(row));
    m_tableView->selectionModel()->select(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    m_tableView->scrollTo(m_model->index(row));
}

void QMXPrefsJournalsViewController::removeJournalAction()
{
    QMJournal* journal = m_selectedJournal;
    if (!journal || !m_context)
        return;
    if (journal->isInserted()) {
        m_selectedJournal = nullptr;
        m_context->rollback();
        reloadJournals();
        return;
    }
    auto* alert = new QMXDeleteJournalConfirmationAlert(journal, paneWindow());
    alert->presentConfirmationInWindow(paneWindow());
}

void QMXPrefsJournalsViewController::clickedShowEncryptionKey()
{
    if (m_environment.masterKeyAvailable && m_environment.masterKeyAvailable()) {
        if (m_environment.showEncryptionKey)
            m_environment.showEncryptionKey(paneWindow());
    } else if (m_environment.showEncryptionKeyImportPrompt)
        m_environment.showEncryptionKeyImportPrompt(paneWindow());
}

void QMXPrefsJournalsViewController::openSelectiveSync()
{
    if (m_selectiveSyncSheet)
        return;
    auto* sheet = new QMXPrefsSelectiveSyncViewController(m_environment.selectiveSyncSheet, this);
    m_selectiveSyncSheet = sheet;
    if (!sheet->beginSheet(paneWindow(), [sheet](platform::ModalResponse) { sheet->deleteLater(); })) {
        m_selectiveSyncSheet = nullptr;
        delete sheet;
    }
}

void QMXPrefsJournalsViewController::saveContext()
{
    if (m_context && m_context->hasChanges())
        saveIfPossible(*m_context);
}

bool QMXPrefsJournalsViewController::validateDrop(const QWidget* draggingSource) const
{
    return draggingSource && draggingSource == m_tableView;
}

QUrl QMXPrefsJournalsViewController::draggedURIForRow(int row) const
{
    QMJournal* journal = journalForRow(row);
    if (!journal || !m_context || !m_context->persistentStoreCoordinator())
        return {};
    return m_context->persistentStoreCoordinator()->URIRepresentation(journal->objectID());
}

bool QMXPrefsJournalsViewController::acceptDrop(const QUrl& journalURI, int row)
{
    if (!journalURI.isValid() || journalURI.isEmpty() || !m_context || !m_context->persistentStoreCoordinator())
        return false;
    const std::optional<platform::ManagedObjectID> objectID
        = m_context->persistentStoreCoordinator()->managedObjectIDForURIRepresentation(journalURI);
    if (!objectID)
        return false;
    QMResult<platform::ManagedObject*> found = m_context->existingObjectWithID(*objectID);
    auto* journal = found ? dynamic_cast<QMJournal*>(*found) : nullptr;
    if (!journal)
        return false;
    QList<QMJournal*> list = m_journals;
    const qsizetype from = list.indexOf(journal);
    if (from < 0) {
        QMXLogWarn(
            "Journal (%@) to rearrange (order) was not found in array controllers arranged objects.", journal->name());
        return false;
    }
    list.removeAt(from);
    const qsizetype to = from < row ? row - 1 : row;
    list.insert(qBound<qsizetype>(0, to, list.size()), journal);
    QMJournal::updateJournalOrderWith(list);
    saveContext();
    reloadJournals();
    return true;
}
