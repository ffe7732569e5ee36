// The sync error popover: offline, sign-in, fatal and transient error views with their buttons.
#include "QMXKit/Account/QMXSyncStatusPopover.h"

#include "QMXKit/Account/QMXEncryptionKeyScreens.h"
#include "QMXKit/Account/PrefsSyncViewController.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"
#include "core/foundation/Support/QMURLError.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Turns a sync error into a small popover with a sentence and buttons suited to it. The controller
// sorts the error into a view kind, builds the matching view and hands it a copy of the
// replaceable actions and itself as delegate. A button runs its action and, where the matter is
// then settled, tells the delegate, which closes the popover; opening the details reports a new
// size by the same way. The popover owns the controller, and the controller points back to it for
// closing and resizing.
const QString contactPage = QStringLiteral("https://quillmark.app/contact");

// Picks the sentence in two steps. The status board's own description is used for the two error
// kinds if it exists and is not empty; otherwise a fixed sentence for the kind is used. An offline
// error thus gets the fixed sentence even when the board has a description for it.
QString messageForError(const QMError& error, QMXSyncStatusPopoverViewController::ViewKind kind)
{
    using Kind = QMXSyncStatusPopoverViewController::ViewKind;
    // The status board's sentence says what went wrong; the views that lead
    // somewhere say what to do instead.
    const auto strings = QMNetServicesStatusValue::error(error).errorStrings();
    if ((kind == Kind::transientError || kind == Kind::fatalError) && strings && strings->description
        && !strings->description->isEmpty())
        return *strings->description;
    switch (kind) {
    case Kind::offline:
        return QMXKitLocalizedString(
            QStringLiteral("You are not connected to the internet. Sync continues when the connection is back."),
            QStringLiteral("Sync status popover when offline."));
    case Kind::password:
        return QMXKitLocalizedString(QStringLiteral("Sign in again to keep your journals in sync."),
            QStringLiteral("Sync status popover when the sign-in is needed again."));
    case Kind::fatalError:
        return QMXKitLocalizedString(
            QStringLiteral("The sync server refused a request. Contact support if this keeps happening."),
            QStringLiteral("Sync status popover for a refused request."));
    case Kind::cryptoKey:
        return QMXKitLocalizedString(QStringLiteral("Enter your encryption key to read your encrypted journals."),
            QStringLiteral("Sync status popover when the encryption key is missing."));
    // Leaves the switch for the general sentence at the end, which also serves as the return value
    // the compiler needs after the switch.
    case Kind::transientError:
        break;
    }
    return QMXKitLocalizedString(QStringLiteral("Sync ran into a problem. It tries again by itself."),
        QStringLiteral("Sync status popover for a passing error."));
}

} // namespace

QMXSyncStatusPopoverActions QMXSyncStatusPopoverActions::shared()
{
    QMXSyncStatusPopoverActions actions;
    actions.syncNow = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        // The services are looked up at the time of the click, not when the actions are made. If
        // there are none, or they have no syncer, the click starts nothing.
        if (const std::shared_ptr<QMSyncer> syncer = services ? services->syncer() : nullptr)
            syncer->syncNow();
    };
    actions.showSyncPane = [] {
        if (QMXPrefsWC* window = QMXPrefsWC::shared())
            window->showForPrefPaneClass(QMXPrefPaneClass::of<PrefsSyncViewController>());
    };
    actions.clearAccountError = [] {
        if (const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices())
            services->status().clearErrorForAccount();
    };
    actions.showEncryptionKeyImport = [](QWidget* window) { QMXShowEncryptionKeyImportPrompt(window); };
    actions.openHelp = [] { QDesktopServices::openUrl(QUrl(contactPage)); };
    return actions;
}

// ---- Views ----

QMXSyncStatusPopoverView::QMXSyncStatusPopoverView(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_buttons(new QWidget(this))
{
    m_message->setWordWrap(true);
    // The message can come from an error's description, so it is shown literally; text that
    // resembles markup is not interpreted.
    m_message->setTextFormat(Qt::PlainText);
    const int em = fontMetrics().height();
    // A fixed width lets the wrapped text ask for the height it needs.
    m_message->setFixedWidth(em * 16);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the buttons added later, so it takes the free space and pushes them
    // to the trailing edge.
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(em, em, em, em);
    column->addWidget(m_message);
    column->addWidget(m_buttons);
}

// Buttons appear in the order in which they are added. The view is the connection's context, so
// the action is dropped together with the view and may capture it. `action` must hold a function,
// since it is called without a check.
QPushButton* QMXSyncStatusPopoverView::addButton(const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title, m_buttons);
    m_buttons->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QMXSyncStatusPopoverErrorView::QMXSyncStatusPopoverErrorView(const QString& message, bool transient, QWidget* parent)
    : QMXSyncStatusPopoverView(message, parent)
    , m_details(new QTextEdit(this))
    , m_disclosure(new QToolButton(this))
{
    m_disclosure->setCheckable(true);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setText(
        QMXKitLocalizedString(QStringLiteral("Details"), QStringLiteral("Disclosure of the sync error's details.")));
    m_disclosure->setAutoRaise(true);
    m_details->setReadOnly(true);
    m_details->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Error details"), QStringLiteral("Accessible name of the sync error's details.")));
    m_details->setFixedHeight(fontMetrics().height() * 6);
    m_details->hide();
    // The base constructor has already run and installed a vertical layout, which is what makes
    // this cast valid. That layout holds the message at 0 and the buttons after it, so inserting
    // at 1 and then 2 gives message, disclosure, details, buttons.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(1, m_disclosure, 0, Qt::AlignLeft);
    column->insertWidget(2, m_details);
    connect(m_disclosure, &QToolButton::clicked, this, &QMXSyncStatusPopoverErrorView::disclosureTriangleClicked);
    addButton(
        QMXKitLocalizedString(QStringLiteral("Contact Support"), QStringLiteral("Button of the sync status popover.")),
        [this] { helpButtonClicked(); });
    if (transient)
        m_syncNow = addButton(
            QMXKitLocalizedString(QStringLiteral("Sync Now"), QStringLiteral("Button of the sync status popover.")),
            [this] { syncNowButtonClicked(); });
}

// The button is checkable, so isChecked() already gives the new state here. The view grows or
// shrinks by the height of the details plus 10: with details 96 high, a view of 120 becomes 226 on
// opening and 120 again on closing.
void QMXSyncStatusPopoverErrorView::disclosureTriangleClicked()
{
    const int change = m_details->height() + 10;
    const bool open = m_disclosure->isChecked();
    m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_details->setVisible(open);
    const QSize size(width(), height() + (open ? change : -change));
    resize(size);
    // Resizing the view does not resize the popover around it; the delegate passes the size on.
    if (delegate)
        delegate->popoverViewDidChangeSize(this, size);
}

// Leaves the popover open, unlike Sync Now, so the error and its details can still be read while
// writing to support.
void QMXSyncStatusPopoverErrorView::helpButtonClicked()
{
    if (actions.openHelp)
        actions.openHelp();
}

void QMXSyncStatusPopoverErrorView::syncNowButtonClicked()
{
    if (actions.syncNow)
        actions.syncNow();
    if (delegate)
        delegate->popoverViewCompleted(this);
}

QMXSyncStatusPopoverPasswordView::QMXSyncStatusPopoverPasswordView(const QString& message, QWidget* parent)
    : QMXSyncStatusPopoverView(message, parent)
{
    // Cancel is added first and so stands before Sign In.
    m_cancel = addButton(
        QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button of the sync status popover.")),
        [this] { cancelButtonClicked(); });
    m_signIn = addButton(
        QMXKitLocalizedString(QStringLiteral("Sign In…"), QStringLiteral("Button of the sync status popover.")),
        [this] { signInButtonClicked(); });
    m_signIn->setDefault(true);
}

void QMXSyncStatusPopoverPasswordView::signInButtonClicked()
{
    if (actions.showSyncPane)
        actions.showSyncPane();
    if (delegate)
        delegate->popoverViewCompleted(this);
}

// Besides closing the popover, this clears the account's error in the status, which the sign-in
// button does not do.
void QMXSyncStatusPopoverPasswordView::cancelButtonClicked()
{
    if (actions.clearAccountError)
        actions.clearAccountError();
    if (delegate)
        delegate->popoverViewCompleted(this);
}

// ---- Controller ----

QMXSyncStatusPopoverViewController::QMXSyncStatusPopoverViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// Returns an empty frame. Its layout must exist from the start, because chooseAndConfigureView()
// adds the chosen view through root->layout().
QWidget* QMXSyncStatusPopoverViewController::loadView()
{
    auto* root = new QWidget;
    root->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Sync Status"), QStringLiteral("Accessible name of the sync status popover.")));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    return root;
}

// Tests run from the most specific to the most general, and the first match wins. An HTTP 404 is a
// client error and gives the fatal view; a 503 is not, passes the remaining tests and ends as
// transient, the view that offers Sync Now.
QMXSyncStatusPopoverViewController::ViewKind QMXSyncStatusPopoverViewController::chooseView(const QMError& error)
{
    if (error.is(NSURLErrorDomain, QMURLErrorNotConnectedToInternet))
        return ViewKind::offline;
    if (error.domain() == QMHTTPErrorDomain || error.domain() == QMWebErrorDomain) {
        // Has to come before the client error test: 401 is a client error too, and would otherwise
        // show the fatal view with no way to sign in.
        if (error.is(QMWebErrorDomain, QMHTTPStatusUnauthorized))
            return ViewKind::password;
        if (QMHTTPStatusIsClientError(error.code()))
            return ViewKind::fatalError;
    }
    if (QMSyncErrorIs(error, QMSyncError::masterKeyRequired) || QMSyncErrorIs(error, QMSyncError::credentialsProblem))
        return ViewKind::password;
    return ViewKind::transientError;
}

void QMXSyncStatusPopoverViewController::setError(const std::optional<QMError>& error)
{
    m_error = error;
    chooseAndConfigureView();
}

void QMXSyncStatusPopoverViewController::chooseAndConfigureView()
{
    QWidget* root = view();
    // Without an error, a default-constructed one is sorted in its place, so the code below has a
    // value to work with.
    const QMError error = m_error.value_or(QMError());
    const ViewKind kind = chooseView(error);
    if (m_currentView && kind == m_currentKind)
        return;
    // Deletion waits for the event loop, so a call that began in one of the old view's buttons can
    // still return into it.
    if (m_currentView)
        m_currentView->deleteLater();
    const QString message = messageForError(error, kind);
    QMXSyncStatusPopoverView* chosen = nullptr;
    switch (kind) {
    case ViewKind::offline:
        chosen = new QMXSyncStatusPopoverView(message, root);
        break;
    case ViewKind::password: {
        auto* password = new QMXSyncStatusPopoverPasswordView(message, root);
        // A missing key is typed in here too.
        if (QMSyncErrorIs(error, QMSyncError::masterKeyRequired))
            password->addKeyButton(QMXKitLocalizedString(QStringLiteral("Enter Encryption Key…"),
                                       QStringLiteral("Button of the sync status popover.")),
                [this] { clickedShowCryptoKeyImport(); });
        chosen = password;
        break;
    }
    case ViewKind::fatalError:
    case ViewKind::transientError: {
        auto* errorView = new QMXSyncStatusPopoverErrorView(message, kind == ViewKind::transientError, root);
        // Plain text keeps markup in a server's answer from being interpreted.
        errorView->detailsTextView()->setPlainText(error.description());
        chosen = errorView;
        break;
    }
    case ViewKind::cryptoKey: {
        chosen = new QMXSyncStatusPopoverView(message, root);
        break;
    }
    }
    // Can be assigned after construction because the buttons read `actions` when clicked. It is a
    // copy, so later changes to the controller's actions do not reach a view that already exists.
    chosen->actions = actions;
    chosen->delegate = this;
    root->layout()->addWidget(chosen);
    m_currentView = chosen;
    m_currentKind = kind;
}

void QMXSyncStatusPopoverViewController::popoverViewCompleted(QMXSyncStatusPopoverView*)
{
    dismissPopover();
}

void QMXSyncStatusPopoverViewController::popoverViewDidChangeSize(QMXSyncStatusPopoverView*, const QSize& size)
{
    if (parentPopover)
        parentPopover->setContentSize(size);
}

void QMXSyncStatusPopoverViewController::dismissPopover()
{
    if (parentPopover)
        parentPopover->close();
}

void QMXSyncStatusPopoverViewController::clickedShowCryptoKeyImport()
{
    // Uses the view only if it has been loaded, so asking for the window does not create one. The
    // window is handed over before the popover is dismissed, while the view is still in it.
    QWidget* root = viewIfLoaded();
    if (actions.showEncryptionKeyImport)
        actions.showEncryptionKeyImport(root ? root->window() : nullptr);
    dismissPopover();
}

QMXSyncStatusPopover::QMXSyncStatusPopover(QObject* parent)
    : QMXPopover(parent)
    , m_controller(new QMXSyncStatusPopoverViewController(this))
{
    // Set before the controller becomes the content, so that closing and resizing have a target
    // from then on. The popover is the controller's parent and deletes it, so the pointer back
    // does not own anything.
    m_controller->parentPopover = this;
    setContentViewController(m_controller);
}

QMXSyncStatusPopover* QMXSyncStatusPopover::syncStatusPopover(QObject* parent)
{
    return new QMXSyncStatusPopover(parent);
}

// Sets the error before returning, so the view is already built when the caller shows the popover.
// Ownership follows `parent`; with a null parent it is the caller's.
QMXSyncStatusPopover* QMXSyncStatusPopover::syncStatusPopoverWithError(const QMError& error, QObject* parent)
{
    QMXSyncStatusPopover* popover = syncStatusPopover(parent);
    popover->controller()->setError(error);
    return popover;
}
