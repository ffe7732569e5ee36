// The share window: preparing the store, loading the shared items, and completing or cancelling the
// request with its attachments removed.
#include "share-extension/QMXShareViewController.h"

#include "share-extension/QMXShareItemLoader.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Foundation/QMXSessionEvents.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/QuickEntry/QMXQuickEntryHostView.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

QMXShareViewController::Environment QMXShareViewController::applicationEnvironment()
{
    Environment environment;
    environment.prepDataModel = [] { return QMXDataModel::prepDataModelWithCreateIfNeeded(true); };
    // The shared model is asked for at each call, not when the environment is built, because the
    // store is prepared only later by prepDataModel. The returned pointer does not keep the model
    // alive.
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    environment.newAttachmentContext = []() -> std::shared_ptr<platform::ManagedObjectContext> {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        if (!model)
            return nullptr;
        return std::shared_ptr<platform::ManagedObjectContext>(
            model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue));
    };
    environment.notifyGroupProcessesOfInsertion = [] {
        if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
            model->notifyGroupProcessesOfInsertion();
    };
    environment.lastSelectedJournal = [] { return QMXPrefs::sharedPrefs().shareExtLastSelectedJournal(); };
    environment.setLastSelectedJournal
        = [](const QUrl& url) { QMXPrefs::sharedPrefs().setShareExtLastSelectedJournal(url); };
    return environment;
}

QMXShareViewController::QMXShareViewController(
    std::unique_ptr<QMXShareQuickEntry> quickEntry, QMXShareRequest& request, Environment environment, QObject* parent)
    : platform::ViewController(parent)
    , m_quickEntry(std::move(quickEntry))
    , m_request(request)
    , m_environment(std::move(environment))
{
    m_quickEntry->userRequestsToCreateEntry = [this] { userRequestsToCreateEntry(); };
    // The pop-out completes the request instead of cancelling it, so the attachments are not
    // deleted: the entry just opened uses them.
    m_quickEntry->didOpenEntry = [this] {
        if (!m_answered) {
            m_answered = true;
            m_usageSession.end();
            m_request.completeRequest();
        }
    };
}

QMXShareViewController::~QMXShareViewController() = default;

bool QMXShareViewController::prepDataModel()
{
    if (m_storeReady)
        return true;
    if (m_storeFailed)
        return false;
    const QMStatus prepared = m_environment.prepDataModel ? m_environment.prepDataModel() : QMStatus();
    if (!prepared) {
        // Set before cancelling, so later calls return false at once and the failure is logged and
        // answered a single time.
        m_storeFailed = true;
        QMXLogError("Could not prep datamodel when share extension view appeared, canceling share request.");
        cancelExtRequest(QMFileReadUnknownError);
        return false;
    }
    m_storeReady = true;
    return true;
}

QWidget* QMXShareViewController::loadView()
{
    const QMXQuickEntryHostView host = QMXMakeQuickEntryHostView(QStringLiteral("QMXShareExtensionViewController"));
    m_closeButton = host.closeButton;
    m_popoutButton = host.popoutButton;
    m_contentView = host.contentView;
    connect(m_closeButton, &QPushButton::clicked, this, [this] { clickedCloseButton(); });
    connect(m_popoutButton, &QPushButton::clicked, this, [this] { clickedPopoutButton(); });
    return host.root;
}

void QMXShareViewController::viewDidLoad()
{
    // On failure the request has already been cancelled, and the quick entry is never given a
    // context or placed in the window.
    if (!prepDataModel())
        return;
    QMXSessionEvents::trackShareExtensionSessionStarted();
    m_usageSession.begin(QMXPrefs::sharedPrefs().sessionCount());
    // The context comes before initialSetup starts the loader, whose result makes the quick entry
    // insert its new entry into this context.
    m_quickEntry->setContext(m_environment.mainContext ? m_environment.mainContext() : nullptr);
    m_quickEntry->setMinTextViewHeight(100);
    m_quickEntry->setShouldAllowDragging(true);
    // Adding the view to the layout gives it a parent, which hands its deletion to the window;
    // QMXShareQuickEntryView's destructor checks for that parent.
    if (QWidget* quickEntryView = m_quickEntry->view(); quickEntryView && m_contentView)
        m_contentView->layout()->addWidget(quickEntryView);
}

void QMXShareViewController::viewDidAppear()
{
    initialSetup();
    QMEventTrackingManager::trackScreenViewed(QStringLiteral("shareExtension"));
}

void QMXShareViewController::initialSetup()
{
    // The view can appear more than once, but the shared items must be loaded once, and not at all
    // after the request was answered.
    if (m_setUp || m_answered)
        return;
    m_setUp = true;
    std::shared_ptr<platform::ManagedObjectContext> context;
    // The loader gets a context of its own, apart from the main one the entry lives in. It stays
    // null when the environment supplies none.
    if (prepDataModel() && m_environment.newAttachmentContext)
        context = m_environment.newAttachmentContext();
    if (m_storeFailed)
        return;
    m_loader = QMXShareItemLoader::create(m_request.inputItem(), std::move(context), m_environment.temporaryFolder);
    // The callback holds a QPointer, so it does nothing if the controller has been deleted by the
    // time loading ends.
    QPointer<QMXShareViewController> self = this;
    m_loader->start([self](const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text) {
        if (!self)
            return;
        self->m_quickEntry->setupForNewEntry(attachments, text);
        self->m_loaded = true;
        emit self->loaded();
        // self is tested again because a slot connected to loaded() may have deleted the
        // controller. A save that was waiting runs now, with the entry and its attachments in
        // place.
        if (self && self->m_saveWhenLoaded)
            self->userRequestsToCreateEntry();
    });
    // Works whether or not loading has finished: QMXShareQuickEntryView keeps the journal for an
    // entry made later and also sets it on one that exists.
    preselectJournal();
}

void QMXShareViewController::preselectJournal()
{
    const QUrl stored = m_environment.lastSelectedJournal ? m_environment.lastSelectedJournal() : QUrl();
    if (stored.isEmpty() || !prepDataModel())
        return;
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!context)
        return;
    // A stored journal that no longer exists gives null, and the quick entry keeps the journal it
    // had.
    if (QMJournal* journal = QMJournal::existingJournalWithURL(stored, *context))
        m_quickEntry->setJournal(journal);
}

void QMXShareViewController::deleteAttachments()
{
    if (m_loader)
        m_loader->deleteAttachments();
}

void QMXShareViewController::cancelExtRequest(QMCocoaErrorCode code)
{
    deleteAttachments();
    if (m_answered)
        return;
    // Set before the host is called, so anything its answer triggers finds the request already
    // answered and cannot answer it twice.
    m_answered = true;
    m_usageSession.end();
    QVariantMap info;
    // The item only decides whether the list is added: with an input item it holds one error with
    // the same code, without one the error carries no list.
    if (const std::optional<QMXShareInputItem> item = m_request.inputItem())
        info.insert(QStringLiteral("NSExtensionItemsAndErrorsKey"),
            QVariantList { QVariant::fromValue(QMError(QMCocoaErrorDomain, code)) });
    m_request.cancelRequest(QMError(QMCocoaErrorDomain, code, info));
}

void QMXShareViewController::dismissShareSheet()
{
    deleteAttachments();
    if (m_answered)
        return;
    m_answered = true;
    m_usageSession.end();
    m_request.cancelRequest(QMError(QMCocoaErrorDomain, QMUserCancelledError));
}

void QMXShareViewController::clickedCloseButton()
{
    dismissShareSheet();
}

void QMXShareViewController::clickedPopoutButton()
{
    // The answer comes through didOpenEntry. If the quick entry cannot save, that callback is not
    // called and the sheet stays open.
    m_quickEntry->openEntry();
}

void QMXShareViewController::userRequestsToCreateEntry()
{
    // The shared items are what is being saved: a Save pressed while they
    // are still being read waits for them instead of saving without them.
    if (m_loader && !m_loaded && !m_answered) {
        m_saveWhenLoaded = true;
        return;
    }
    // Only a saved entry completes the request; createAndSaveEntry itself cancels when there is no
    // entry or the save fails.
    if (createAndSaveEntry() && !m_answered) {
        m_answered = true;
        m_usageSession.end();
        m_request.completeRequest();
    }
}

QMEntry* QMXShareViewController::createAndSaveEntry()
{
    if (!prepDataModel())
        return nullptr;
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!context)
        return nullptr;
    // Null until setupForNewEntry has run with a context, since that is where the entry is
    // inserted.
    QMEntry* entry = m_quickEntry->entry();
    if (entry)
        m_quickEntry->updateEntry();
    if (!entry) {
        QMXLogError("Create entry failed for unknown reason, canceling share request.");
        cancelExtRequest(QMFileWriteUnknownError);
        return nullptr;
    }
    // The quick entry's update gave the entry its attachments; only those
    // it did not give are appended, so none is there twice.
    QList<QMAttachment*> missing;
    // Read after updateEntry, so it includes what the quick entry has just appended.
    const QList<QMAttachment*> present = entry->attachments();
    for (const QMXQuickEntryAttachment& shared :
        m_loader ? m_loader->quickEntryAttachments() : QList<QMXQuickEntryAttachment>()) {
        if (!shared.attachment)
            continue;
        const QMResult<platform::ManagedObject*> found = context->existingObjectWithID(shared.attachment->objectID());
        auto* attachment = found ? dynamic_cast<QMAttachment*>(*found) : nullptr;
        // Checking both lists keeps each attachment single: with A present and A, B, B shared, A
        // is skipped, the first B is added and the second B is found in missing.
        if (attachment && !present.contains(attachment) && !missing.contains(attachment))
            missing.append(attachment);
    }
    if (!missing.isEmpty())
        entry->appendAttachments(missing);
    // One save writes the text, the journal and the attachment links together. When it fails, the
    // cancel also deletes the loaded attachments, and null keeps the caller from completing the
    // request.
    if (const QMStatus saved = context->save(); !saved) {
        QMXLogError("%@",
            QStringLiteral("Error saving entry in share extension due to core data error (")
                + saved.error().description() + QStringLiteral("), canceling share request."));
        cancelExtRequest(QMFileWriteUnknownError);
        return nullptr;
    }
    // Remembered only after a successful save, as a URI because an object pointer means nothing to
    // the next run, where preselectJournal turns it back into a journal.
    if (QMJournal* journal = m_quickEntry->journal(); journal && m_environment.setLastSelectedJournal) {
        if (platform::PersistentStoreCoordinator* coordinator = context->persistentStoreCoordinator())
            m_environment.setLastSelectedJournal(coordinator->URIRepresentation(journal->objectID()));
    }
    // Sent after the save, so that other processes that look in the store find the entry there.
    if (m_environment.notifyGroupProcessesOfInsertion)
        m_environment.notifyGroupProcessesOfInsertion();
    return entry;
}
