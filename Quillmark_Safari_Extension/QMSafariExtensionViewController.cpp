// The extension's composer: the quick entry under its bar, the kept unsaved entry, saving into the
// shared store, and handing over to the application.
#include "Quillmark_Safari_Extension/QMSafariExtensionViewController.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Foundation/QMXSessionEvents.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/QuickEntry/QMXQuickEntryHostView.h"
#include "QMXKit/QuickEntry/QMXQuickEntryView.h"

#include "core/entities/Journals/QMJournal.h"

#include "platform/foundation/SharedObjects.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::unique_ptr<QMSafariExtensionViewController>& sharedSlot()
{
    static std::unique_ptr<QMSafariExtensionViewController> controller;
    return controller;
}

} // namespace

QMSafariExtensionViewController::Environment QMSafariExtensionViewController::applicationEnvironment()
{
    Environment environment;
    environment.prepareDataModel = [] { return QMXDataModel::prepDataModelWithCreateIfNeeded(true); };
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    environment.lastSelectedJournal = [] { return QMXPrefs::sharedPrefs().safariExtLastSelectedJournal(); };
    environment.setLastSelectedJournal
        = [](const QUrl& url) { QMXPrefs::sharedPrefs().setSafariExtLastSelectedJournal(url); };
    environment.terminate = [] { QCoreApplication::exit(1); };
    // Analytics started with the process (QMStartEventTracking); a start at
    // every opening would replace its service each time.
    environment.sessionStarted = [] { QMXSessionEvents::trackSafariExtensionSessionStarted(); };
    return environment;
}

QMSafariExtensionViewController& QMSafariExtensionViewController::shared()
{
    if (sharedSlot())
        return *sharedSlot();
    platform::sharedObjectMissing("QMSafariExtensionViewController::shared()");
    static auto* fallback = new QMSafariExtensionViewController(applicationEnvironment());
    return *fallback;
}

void QMSafariExtensionViewController::setShared(std::unique_ptr<QMSafariExtensionViewController> controller)
{
    sharedSlot() = std::move(controller);
}

QMSafariExtensionViewController::QMSafariExtensionViewController(Environment environment, QObject* parent)
    : platform::ViewController(parent)
    , m_environment(std::move(environment))
{
}

QMSafariExtensionViewController::~QMSafariExtensionViewController()
{
    if (m_quickEntryController)
        m_quickEntryController->setDelegate(nullptr);
}

QSize QMSafariExtensionViewController::preferredContentSize()
{
    const double scale = std::max(1.0, QFontInfo(QApplication::font()).pixelSize() / 13.0);
    return QSize(int(320 * scale), int(320 * scale));
}

QWidget* QMSafariExtensionViewController::loadView()
{
    const QMXQuickEntryHostView host = QMXMakeQuickEntryHostView(QStringLiteral("QMSafariExtensionViewController"));
    m_toolbarView = host.toolbar;
    m_closeButton = host.closeButton;
    m_popoutButton = host.popoutButton;
    m_contentView = host.contentView;
    connect(m_closeButton, &QPushButton::clicked, this, [this] { clickedCloseButton(); });
    connect(m_popoutButton, &QPushButton::clicked, this, [this] { clickedPopoutButton(); });
    return host.root;
}

bool QMSafariExtensionViewController::prepareDataModel()
{
    const QMStatus prepared = m_environment.prepareDataModel ? m_environment.prepareDataModel() : QMStatus();
    if (prepared)
        return true;
    QMXLogError("Couldn't prepare data model when Safari Extension appeared, terminating now. Error: %@",
        prepared.error().localizedDescription());
    if (m_environment.terminate)
        m_environment.terminate();
    return false;
}

void QMSafariExtensionViewController::viewDidLoad()
{
    if (!prepareDataModel())
        return;
    m_context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    configureQuickEntryView();
    configureContentView();
}

void QMSafariExtensionViewController::configureQuickEntryView()
{
    m_quickEntryController = std::make_unique<QMXQuickEntryViewController>();
    m_quickEntryController->setContext(m_context);
    m_quickEntryController->setDelegate(this);
    // A pop-out hides the composer instead of closing a window of its own.
    m_quickEntryController->setExtensionRequestCompletion([this] {
        if (m_environment.dismissPopover)
            m_environment.dismissPopover();
    });
    m_quickEntryController->setupForNewEntryWithAttachments(std::nullopt, QString());
    // The journal of the last entry saved or opened from here, when it is
    // still a journal of the store.
    const QUrl stored = m_environment.lastSelectedJournal ? m_environment.lastSelectedJournal() : QUrl();
    if (stored.isEmpty() || !m_context)
        return;
    if (QMJournal* journal = QMJournal::existingJournalWithURL(stored, *m_context))
        m_quickEntryController->setJournal(journal);
}

void QMSafariExtensionViewController::configureContentView()
{
    if (m_contentView && m_quickEntryController)
        m_contentView->layout()->addWidget(m_quickEntryController->view());
    if (m_toolbarView)
        m_toolbarView->show();
    if (m_contentView)
        m_contentView->show();
}

void QMSafariExtensionViewController::viewWillAppear()
{
    if (m_environment.sessionStarted)
        m_environment.sessionStarted();
}

QWidget* QMSafariExtensionViewController::initialFirstResponder()
{
    return m_quickEntryController ? m_quickEntryController->initialFirstResponder()
                                  : platform::ViewController::initialFirstResponder();
}

void QMSafariExtensionViewController::viewDidAppear()
{
    if (QWidget* editor = initialFirstResponder())
        editor->setFocus(Qt::PopupFocusReason);
}

void QMSafariExtensionViewController::append(const QString& text)
{
    if (!m_quickEntryController)
        return;
    QMXQuickEntryView* view = m_quickEntryController->quickEntryView();
    view->appendSpacingIfNeeded();
    view->appendMarkdown(text);
    view->appendString(QStringLiteral("\n\n"));
    scrollToCursor();
}

void QMSafariExtensionViewController::scrollToCursor()
{
    if (m_quickEntryController)
        m_quickEntryController->quickEntryView()->scrollToCursor();
}

void QMSafariExtensionViewController::userRequestsToCreateEntryForController(QMXQuickEntryViewController& controller)
{
    // A failed save is reported by the quick entry; the composer closes all the same.
    controller.saveAndPrepareForNewEntry();
    m_currentURL.reset();
    saveSelectedJournal();
    if (m_environment.dismissPopover)
        m_environment.dismissPopover();
}

void QMSafariExtensionViewController::prepareToOpenEntry()
{
    m_currentURL.reset();
}

void QMSafariExtensionViewController::clickedCloseButton()
{
    if (m_environment.dismissPopover)
        m_environment.dismissPopover();
}

void QMSafariExtensionViewController::clickedPopoutButton()
{
    if (m_quickEntryController)
        m_quickEntryController->openEntry();
    saveSelectedJournal();
    if (m_environment.dismissPopover)
        m_environment.dismissPopover();
}

void QMSafariExtensionViewController::saveSelectedJournal()
{
    QMJournal* journal = m_quickEntryController ? m_quickEntryController->journal() : nullptr;
    if (!journal || !m_context || !m_environment.setLastSelectedJournal)
        return;
    if (platform::PersistentStoreCoordinator* coordinator = m_context->persistentStoreCoordinator())
        m_environment.setLastSelectedJournal(coordinator->URIRepresentation(journal->objectID()));
}
