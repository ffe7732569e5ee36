// The "Sync" pane: the signed-in account, signing in and out, passwords, deletion, live sync status
// and pausing.
#include "QMXKit/Account/PrefsSyncViewController.h"

#include "QMXKit/Account/PrefsServerPickerViewController.h"

#include "QMXKit/Account/QMXChangePasswordSheet.h"
#include "QMXKit/Account/QMXLocalMediaStorage.h"
#include "QMXKit/Account/QMXSyncAdvancedSettingsViewController.h"
#include "QMXKit/Account/QMXWarningText.h"
#include "QMXKit/Controls/SyncStatusView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMPropertyDescription.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pages of the maker's site the pane links to.
const QUrl SyncLearnMoreURL(QStringLiteral("https://quillmark.app/guides/sync"));
const QUrl MobileApplicationURL(QStringLiteral("https://quillmark.app/mobile"));

// Holds the replacement environment that setDefaultEnvironment stores. The static inside the
// function is built on the first call, so it works even when that call comes early in start-up. An
// empty value means that the constructor falls back to applicationEnvironment().
std::optional<PrefsSyncViewController::Environment>& overriddenEnvironment()
{
    static std::optional<PrefsSyncViewController::Environment> environment;
    return environment;
}

// Both arguments are read as UTF-8, which keeps characters such as the ellipsis in "Account
// Settings…" intact. The English text is what gets looked up, and the comment is a note for
// translators. A placeholder such as "%@" comes back unfilled, so the caller has to replace it, as
// updateAccountView does with the user ID.
QString kitText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

constexpr int SyncPaneAvatarSize = 72;

// Returns a square pixmap of SyncPaneAvatarSize with the picture inside a circle and transparent
// corners. showAvatar passes downloaded pictures and the placeholder through here alike, so
// neither has to be round beforehand.
QPixmap roundAvatar(const QPixmap& source)
{
    QPixmap rounded(SyncPaneAvatarSize, SyncPaneAvatarSize);
    // A new QPixmap has undefined contents. The corners outside the circle are not painted later,
    // so without this fill they could show garbage.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, SyncPaneAvatarSize, SyncPaneAvatarSize));
    // The clip has to be set before the picture is drawn, because it limits later painting and
    // does not cut what is already there. With antialiasing on, the edge of the circle comes out
    // smooth.
    painter.setClipPath(circle);
    painter.drawPixmap(rounded.rect(),
        source.scaled(
            SyncPaneAvatarSize, SyncPaneAvatarSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return rounded;
}

// True when the status summary carries an error of the credentials kind, which updateAccountView
// turns into a warning on the sign-in button. Without services, or with a summary that has no
// error, the answer is false, so the button keeps its plain title.
bool credentialsRejected(const std::shared_ptr<QMNetServices>& services)
{
    if (!services)
        return false;
    const std::optional<QMError> error = services->status().summaryError();
    return error && QMSyncErrorIs(*error, QMSyncError::credentialsProblem);
}

} // namespace

QString PrefsSyncViewController::prefLocalizedDisplayName()
{
    return kitText("Sync", "The name of the 'Sync' preferences tab");
}

// Prefers the desktop theme's icon and draws a cloud of its own when the theme has none. The drawn
// one is three circles joined by a rectangle that gives the cloud its flat base.
QIcon PrefsSyncViewController::prefItemImageIcon()
{
    if (const QIcon themed = QIcon::fromTheme(QStringLiteral("folder-cloud")); !themed.isNull())
        return themed;
    // Without an icon theme: a cloud drawn at the toolbar's size.
    QPixmap cloud(64, 64);
    cloud.fill(Qt::transparent);
    QPainter painter(&cloud);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The shapes overlap: the middle circle covers y 14 to 44 and the rectangle y 34 to 50, so
    // both cover the band from 34 to 44. Qt's default odd-even rule would leave such doubly
    // covered areas empty. The winding rule fills them, and the cloud comes out as one solid
    // shape.
    shape.setFillRule(Qt::WindingFill);
    shape.addEllipse(QRectF(6, 28, 22, 22));
    shape.addEllipse(QRectF(17, 14, 30, 30));
    shape.addEllipse(QRectF(36, 26, 22, 22));
    shape.addRect(QRectF(17, 34, 30, 16));
    painter.fillPath(shape, QColor(0x3D, 0x7E, 0xC9));
    return QIcon(cloud);
}

// Connects the pane to the real services, windows and data model. The pane checks that a hook is
// set before calling it, so an environment with some hooks left empty still works and the controls
// behind them do nothing.
PrefsSyncViewController::Environment PrefsSyncViewController::applicationEnvironment()
{
    Environment environment;
    // The services are looked up at the time of the call and not stored here, so the pane follows
    // a replacement of the shared services, for instance after a reset.
    environment.netServices = [] { return QMNetServices::s(); };
    environment.showAdvancedSyncSettings = [](QWidget* window) {
        auto* sheet = new QMXSyncAdvancedSettingsViewController(QMXSyncAdvancedSettingsEnvironment::shared(), window);
        // The sheet has one of two ways to be deleted. If it begins on a window, the completion
        // deletes it. If there is no window or the sheet cannot begin, it is shown as a window of
        // its own, no completion runs, and WA_DeleteOnClose has to do the job instead.
        if (!window || !sheet->beginSheet(window, [sheet](platform::ModalResponse) { sheet->deleteLater(); })) {
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->show();
        }
    };
    // The returned pointer belongs to the data model and not to the caller. The pane asks for it
    // again at each use instead of keeping it, and has to cope with null when there is no model.
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    environment.showLoginWindow = [] { QMXLoginWindowController::showLoginWindow(); };
    environment.showLoginForAccountDeletion = [](QMXLoginWindowController::LoginHandler handler) {
        QMXLoginWindowController::showLoginForAccountDeletionWindowWithLoginHandler(std::move(handler));
    };
    environment.showSIWALogin = [](QMXLoginWindowController::LoginHandler handler) {
        QMXLoginWindowController::showSIWALoginWindowWithLoginHandler(std::move(handler));
    };
    environment.runSheetAlert
        = [](platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)> completion) {
              // Without a window to attach to, the alert runs modally and the completion is called
              // before this function returns. With a window, the completion comes later. Callers
              // therefore cannot rely on either order, and they keep the alert alive until the
              // completion deletes it.
              if (!window) {
                  completion(alert.runModal());
                  return;
              }
              alert.beginSheetModal(window, std::move(completion));
          };
    environment.deleteTokenAndResetServices = [] { QMNetServices::deleteTokenForCurrentUserAndResetServices({}); };
    environment.purgeLocalMedia = [](std::function<void(std::optional<QMError>)> completion) {
        // The purge finishes later, so the completion holds a reference to the cleaner. Without it
        // the cleaner would be destroyed when this function returns, with the purge possibly still
        // under way.
        auto cleaner = std::make_shared<QMWallE>();
        cleaner->purgeFullResolutionMediaKnownPresentOnServer(
            [cleaner, completion = std::move(completion)](std::optional<QMError> error) { completion(error); });
    };
    return environment;
}

// Affects controllers created afterwards, since the constructor copies the environment and
// existing panes keep theirs. Passing an empty value brings back the application's own
// environment.
void PrefsSyncViewController::setDefaultEnvironment(std::optional<Environment> environment)
{
    overriddenEnvironment() = std::move(environment);
}

PrefsSyncViewController::PrefsSyncViewController(QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(overriddenEnvironment() ? *overriddenEnvironment() : applicationEnvironment())
{
}

PrefsSyncViewController::~PrefsSyncViewController() = default;

// Builds the whole view but leaves several texts blank: the sign-in, Apple link and pause buttons
// get theirs from the update methods, and the "Learn More" button from viewWillAppear. Those
// methods have to run before the pane is shown.
QWidget* PrefsSyncViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PrefsSync"));
    auto* columns = new QHBoxLayout(view);
    columns->setContentsMargins(20, 20, 20, 20);
    columns->setSpacing(24);
    columns->addWidget(buildAccountColumn(view));

    // The sync column.
    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(buildSyncBox(view));
    right->addWidget(buildMediaBox(view));
    right->addStretch(1);
    // The stretch factor of 1 gives extra window width to the sync column, while the account
    // column stays near its natural size.
    columns->addLayout(right, 1);
    // Has to come after both columns are built, because it connects member widgets that the build
    // methods create.
    connectControls();
    return view;
}

QFrame* PrefsSyncViewController::buildAccountColumn(QWidget* view)
{
    auto* sidebar = new QFrame(view);
    sidebar->setObjectName(QStringLiteral("sidebarBackground"));
    // The width follows the font and is not a fixed pixel count: with an average character width
    // of 7 pixels the column is at least 266 pixels wide.
    sidebar->setFrameShape(QFrame::StyledPanel);
    // Wide enough for the account's name and buttons in the user's font.
    sidebar->setMinimumWidth(sidebar->fontMetrics().averageCharWidth() * 38);
    auto* account = new QVBoxLayout(sidebar);
    account->setContentsMargins(16, 16, 16, 16);
    account->setSpacing(6);
    m_avatarView = new QLabel(sidebar);
    m_avatarView->setObjectName(QStringLiteral("avatarView"));
    m_avatarView->setFixedSize(SyncPaneAvatarSize, SyncPaneAvatarSize);
    m_nameField = new QLabel(sidebar);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    QFont nameFont = m_nameField->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.15);
    m_nameField->setFont(nameFont);
    m_emailField = new QLabel(sidebar);
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_emailField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_appleIdConnectedLabel = new QLabel(kitText("Your account signs in with your Apple ID.",
                                             "Note in the Sync pane for an account that signs in with an Apple ID"),
        sidebar);
    m_appleIdConnectedLabel->setObjectName(QStringLiteral("appleIdConnectedLabel"));
    m_appleIdConnectedLabel->setWordWrap(true);
    m_accountInfoButton = new QPushButton(kitText("Account Settings…", "Opens the account page on the web"), sidebar);
    m_accountInfoButton->setObjectName(QStringLiteral("accountInfoButton"));
    m_signInOutButton = new QPushButton(sidebar);
    m_signInOutButton->setObjectName(QStringLiteral("signInOutButton"));
    m_changePasswordButton = new QPushButton(kitText("Change Password…", "Button of the Sync pane"), sidebar);
    m_changePasswordButton->setObjectName(QStringLiteral("changePasswordButton"));
    m_deleteAccountButton = new QPushButton(kitText("Delete Account…", "Button of the Sync pane"), sidebar);
    m_deleteAccountButton->setObjectName(QStringLiteral("deleteAccountButton"));
    // The dangerous button reads in red.
    QMXShowTextAsWarning(m_deleteAccountButton, QPalette::ButtonText, QPalette::Button);
    auto* siwaRow = new QHBoxLayout;
    auto* siwaTitle = new QLabel(kitText("Sign in with Apple", "Label of the Sign in with Apple link button"), sidebar);
    // Wraps in the narrow account column at a large font rather than being cut.
    siwaTitle->setWordWrap(true);
    m_siwaLinkButton = new QPushButton(sidebar);
    m_siwaLinkButton->setObjectName(QStringLiteral("siwaLinkButton"));
    siwaRow->addWidget(siwaTitle, 1);
    siwaRow->addWidget(m_siwaLinkButton);
    m_userIDLabel = new QLabel(sidebar);
    m_userIDLabel->setObjectName(QStringLiteral("userIDLabel"));
    m_userIDLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette dim = m_userIDLabel->palette();
    // Starts from a mid grey and lets readableOn adjust it against the window colour of the
    // current palette, so the dimmed text stays legible on dark and light themes alike.
    dim.setColor(QPalette::WindowText, platform::readableOn(QColor(0x8A, 0x8A, 0x8A), { dim.color(QPalette::Window) }));
    m_userIDLabel->setPalette(dim);
    account->addWidget(m_avatarView, 0, Qt::AlignHCenter);
    account->addWidget(m_nameField, 0, Qt::AlignHCenter);
    account->addWidget(m_emailField, 0, Qt::AlignHCenter);
    account->addWidget(m_appleIdConnectedLabel);
    account->addSpacing(8);
    account->addWidget(m_signInOutButton);
    account->addWidget(m_accountInfoButton);
    account->addWidget(m_changePasswordButton);
    account->addWidget(m_deleteAccountButton);
    account->addSpacing(8);
    account->addLayout(siwaRow);
    account->addStretch(1);
    account->addWidget(m_userIDLabel);
    return sidebar;
}

QGroupBox* PrefsSyncViewController::buildSyncBox(QWidget* view)
{
    auto* syncBox = new QGroupBox(kitText("Quillmark Sync", "Group title of the Sync pane"), view);
    auto* sync = new QVBoxLayout(syncBox);
    // Starts with the unknown status and hidden, since the services have not been asked yet.
    // updateSyncStatus fills it in and shows it when the status needs something from the user.
    m_syncStatusView
        = new SyncStatusView(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::unknown), syncBox);
    m_syncStatusView->setObjectName(QStringLiteral("syncStatusView"));
    m_syncStatusView->wordLabel()->setObjectName(QStringLiteral("syncStatusLabel"));
    m_syncStatusView->wordLabel()->setWordWrap(true);
    m_syncStatusView->hide();
    m_syncStatusDetailLabel = new QLabel(syncBox);
    m_syncStatusDetailLabel->setObjectName(QStringLiteral("syncStatusDetailLabel"));
    m_syncStatusDetailLabel->setWordWrap(true);
    auto* syncButtons = new QHBoxLayout;
    m_syncNowButton = new QPushButton(kitText("Sync Now", "Button of the Sync pane"), syncBox);
    m_syncNowButton->setObjectName(QStringLiteral("syncNowButton"));
    m_pauseButton = new QPushButton(syncBox);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    m_learnMoreButton = new QPushButton(syncBox);
    m_learnMoreButton->setObjectName(QStringLiteral("learnMoreButton"));
    m_learnMoreButton->setFlat(true);
    syncButtons->addWidget(m_syncNowButton);
    syncButtons->addWidget(m_pauseButton);
    m_advancedSettingsButton = new QPushButton(
        kitText("Advanced…", "Button of the Sync pane that opens the advanced sync settings"), syncBox);
    m_advancedSettingsButton->setObjectName(QStringLiteral("advancedSyncSettingsButton"));
    m_advancedSettingsButton->setAccessibleName(
        kitText("Advanced Sync Settings", "Accessible name of the button that opens the advanced sync settings"));
    syncButtons->addWidget(m_advancedSettingsButton);
    syncButtons->addStretch(1);
    syncButtons->addWidget(m_learnMoreButton);
    auto* phone = new QPushButton(kitText("Get Quillmark for Your Phone…", "Link to the mobile application"), syncBox);
    phone->setObjectName(QStringLiteral("getQuillmarkForPhoneButton"));
    phone->setFlat(true);
    // Connected here because this button is a local variable and no member refers to it. The
    // pane's other buttons are connected in connectControls.
    connect(phone, &QPushButton::clicked, this, [this] { getQuillmarkForiOS(); });
    // Creates m_keyRecordBox, so it has to run before the box is added to the layout below.
    buildKeyRecordBox(syncBox);
    sync->addWidget(m_syncStatusView);
    sync->addWidget(m_syncStatusDetailLabel);
    sync->addWidget(m_keyRecordBox);
    sync->addLayout(syncButtons);
    sync->addWidget(phone, 0, Qt::AlignLeft);
    return syncBox;
}

// The notice shown while the server's key record cannot be opened here.
void PrefsSyncViewController::buildKeyRecordBox(QGroupBox* syncBox)
{
    m_keyRecordBox = new QFrame(syncBox);
    m_keyRecordBox->setObjectName(QStringLiteral("keyRecordBox"));
    m_keyRecordBox->setFrameShape(QFrame::StyledPanel);
    auto* keyRecord = new QVBoxLayout(m_keyRecordBox);
    m_keyRecordLabel = new QLabel(
        QMXKitLocalizedString(QStringLiteral("The encryption keys on the Quillmark server cannot be opened with the "
                                             "keys of this computer. Encrypted entries do not sync until they can."),
            QStringLiteral("Notice of the Sync pane when the server's key record cannot be opened")),
        m_keyRecordBox);
    m_keyRecordLabel->setObjectName(QStringLiteral("keyRecordLabel"));
    m_keyRecordLabel->setWordWrap(true);
    auto* keyRecordButtons = new QHBoxLayout;
    m_keepWaitingButton = new QPushButton(kitText("Keep Waiting", "Button of the key record notice"), m_keyRecordBox);
    m_keepWaitingButton->setObjectName(QStringLiteral("keepWaitingButton"));
    m_replaceKeysButton = new QPushButton(
        kitText("Replace with This Computer's Keys…", "Button of the key record notice"), m_keyRecordBox);
    m_replaceKeysButton->setObjectName(QStringLiteral("replaceKeysButton"));
    keyRecordButtons->addWidget(m_keepWaitingButton);
    keyRecordButtons->addWidget(m_replaceKeysButton);
    keyRecordButtons->addStretch(1);
    keyRecord->addWidget(m_keyRecordLabel);
    keyRecord->addLayout(keyRecordButtons);
    // Stays hidden until updateKeyRecordNotice finds a key record that cannot be opened. This way
    // the notice does not flash up on accounts without the problem.
    m_keyRecordBox->hide();
}

QGroupBox* PrefsSyncViewController::buildMediaBox(QWidget* view)
{
    auto* mediaBox
        = new QGroupBox(kitText("Media on This Computer", "Group title of the media storage settings"), view);
    auto* media = new QVBoxLayout(mediaBox);
    m_downloadAllMediaButton = new QRadioButton(kitText("Download all media", "Media storage choice"), mediaBox);
    m_downloadAllMediaButton->setObjectName(QStringLiteral("downloadAllMediaButton"));
    m_optimizeDeviceStorageButton = new QRadioButton(
        kitText("Optimize storage (full-size media stay on the server)", "Media storage choice"), mediaBox);
    m_optimizeDeviceStorageButton->setObjectName(QStringLiteral("optimizeDeviceStorageButton"));
    auto* storageRow = new QHBoxLayout;
    auto* storageTitle = new QLabel(kitText("Local media:", "Label before the size of the local media"), mediaBox);
    m_storageTextField = new QLabel(mediaBox);
    m_storageTextField->setObjectName(QStringLiteral("storageTextField"));
    m_clearStorageButton = new QPushButton(kitText("Clear Local Media", "Button of the Sync pane"), mediaBox);
    m_clearStorageButton->setObjectName(QStringLiteral("clearStorageButton"));
    storageRow->addWidget(storageTitle);
    storageRow->addWidget(m_storageTextField, 1);
    storageRow->addWidget(m_clearStorageButton);
    media->addWidget(m_downloadAllMediaButton);
    media->addWidget(m_optimizeDeviceStorageButton);
    media->addLayout(storageRow);
    return mediaBox;
}

// Routes the controls to the methods that can also be called directly. It uses the member widgets
// without null checks, so loadView calls it last, and once per view, since a second call would
// connect the handlers twice.
void PrefsSyncViewController::connectControls()
{
    connect(m_learnMoreButton, &QPushButton::clicked, this, [this] { learnMoreClicked(); });
    connect(m_accountInfoButton, &QPushButton::clicked, this, [this] { accountInfoButtonClicked(); });
    connect(m_syncNowButton, &QPushButton::clicked, this, [this] { syncNowClicked(); });
    connect(m_pauseButton, &QPushButton::clicked, this, [this] { pauseClicked(); });
    connect(m_advancedSettingsButton, &QPushButton::clicked, this, [this] { advancedSettingsClicked(); });
    // Listens to clicked and not to toggled. Setting the buttons from code in viewDidLoad then
    // does not write the preference back, and a change of choice is handled once, although it
    // toggles two buttons.
    connect(m_downloadAllMediaButton, &QRadioButton::clicked, this,
        [this] { mediaPreferenceChanged(m_downloadAllMediaButton); });
    connect(m_optimizeDeviceStorageButton, &QRadioButton::clicked, this,
        [this] { mediaPreferenceChanged(m_optimizeDeviceStorageButton); });
    connect(m_clearStorageButton, &QPushButton::clicked, this, [this] { clearStorageClicked(); });
    connect(m_signInOutButton, &QPushButton::clicked, this, [this] {
        // The modifier keys are recorded at the moment of the click, because signInClicked runs
        // later in the chain and reads them from the member to detect a held Alt key.
        m_signInModifiers = QApplication::keyboardModifiers();
        signInOutButtonClicked();
    });
    connect(m_siwaLinkButton, &QPushButton::clicked, this, [this] { linkOrUnlinkSIWA(); });
    connect(m_deleteAccountButton, &QPushButton::clicked, this, [this] { deleteAccountButtonClicked(); });
    connect(m_changePasswordButton, &QPushButton::clicked, this, [this] { changePasswordClicked(); });
    connect(m_keepWaitingButton, &QPushButton::clicked, this, [this] { keepWaitingForKeysClicked(); });
    connect(m_replaceKeysButton, &QPushButton::clicked, this, [this] { replaceKeysClicked(); });
}

// Sets the first state of the pane and registers for the changes that can come from elsewhere:
// edits to the stored user, sync status changes, and signing in or out. The widgets have to exist
// already, so loadView runs first.
void PrefsSyncViewController::viewDidLoad()
{
    const bool optimize = QMXPrefs::sharedPrefs().optimizeDeviceStorage();
    // Both buttons are set explicitly from the one preference, so exactly one of them is checked
    // whatever state they were in before.
    m_downloadAllMediaButton->setChecked(!optimize);
    m_optimizeDeviceStorageButton->setChecked(optimize);
    updateAccountView();
    updateSyncButtons();
    updateSIWAButton();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The observers hold a weak pointer, so a notification still waiting on the main queue after
    // the pane is gone finds it null and does nothing.
    QPointer<PrefsSyncViewController> weakSelf = this;
    // Notifications can be posted from other threads. Delivery on the main queue is required
    // because the handlers change widgets.
    const platform::Executor onMain = platform::DispatchQueue::main().executor();
    m_contextObserver = center.addObserver(platform::ManagedObjectContextObjectsDidChangeNotification, nullptr, onMain,
        [weakSelf](const platform::Notification& notification) {
            if (!weakSelf || !weakSelf->m_environment.mainContext)
                return;
            // The observer is registered without a sender, so it also hears changes in other
            // contexts. The sender is compared with the main context as it is at delivery, which
            // lets the pane follow a context that was replaced after registration.
            if (notification.object == weakSelf->m_environment.mainContext())
                weakSelf->updateAccountView();
        });
    m_statusObserver = center.addObserver(
        QMNetServicesStatusChangedNotification, nullptr, onMain, [weakSelf](const platform::Notification&) {
            if (weakSelf)
                weakSelf->updateSyncStatus();
        });
    m_signedInObserver = center.addObserver(
        QMNetServicesSignedInStateChanged, nullptr, onMain, [weakSelf](const platform::Notification&) {
            if (weakSelf) {
                weakSelf->updateAccountView();
                // The Apple link button is refreshed separately, because updateAccountView does
                // not touch it.
                weakSelf->updateSIWAButton();
            }
        });
}

// Brings the pane up to date each time it is about to show. The sync buttons are enabled here
// provisionally; viewDidAppear then calls updateSyncButtons, which sets them from the actual sync
// state.
void PrefsSyncViewController::viewWillAppear()
{
    updateAccountView();
    m_downloadAllMediaButton->setEnabled(true);
    m_optimizeDeviceStorageButton->setEnabled(true);
    m_syncNowButton->setEnabled(true);
    m_pauseButton->setEnabled(true);
    m_learnMoreButton->setText(kitText("Learn More", "Link to the sync guide"));
    QFont underlined = m_learnMoreButton->font();
    underlined.setUnderline(true);
    m_learnMoreButton->setFont(underlined);
    // The size is counted in the background, so a placeholder stands in until calculateMediaSize
    // delivers the number.
    m_storageTextField->setText(kitText("Calculating...", "Shown while the size of the local media is calculated"));
    calculateMediaSize();
    // Follows the same rule as mediaPreferenceChanged: local media can be cleared while storage
    // optimization is chosen, and not while the user wants all media kept on this computer.
    m_clearStorageButton->setEnabled(QMXPrefs::sharedPrefs().optimizeDeviceStorage());
}

void PrefsSyncViewController::viewDidAppear()
{
    updateSyncButtons();
    updateSyncStatus();
    // The timer exists while the pane is on screen. The check keeps a second appearance without a
    // disappearance in between from creating another timer and running the update twice a second.
    if (!m_updateTimer) {
        m_updateTimer = new QTimer(this);
        m_updateTimer->setInterval(1000);
        connect(m_updateTimer, &QTimer::timeout, this, [this] { updateSyncStatus(); });
    }
    m_updateTimer->start();
}

void PrefsSyncViewController::viewWillDisappear()
{
    if (m_updateTimer) {
        m_updateTimer->stop();
        // Deletion is left to the event loop, and the pointer is cleared at once so that the next
        // viewDidAppear creates a fresh timer.
        m_updateTimer->deleteLater();
        m_updateTimer = nullptr;
    }
}

// Returns the current user from the main context, or null when there is no context or nobody is
// signed in. The pointer belongs to the context, so callers on the main thread use it right away
// and look the user up again after an asynchronous step.
QMUser* PrefsSyncViewController::user() const
{
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!context)
        return nullptr;
    QMUser* current = nullptr;
    // The lookup runs under the context's own queue rules and is finished when the call returns,
    // which is why the local variable can be captured by reference.
    context->performAndWait([&] { current = QMUser::currentUserInContext(*context); });
    return current;
}

// Lists the widgets that make sense with an account present, for updateAccountView to show or hide
// together. The members are created in one pass by loadView, so testing the first one tells
// whether the others exist. Before that the list is empty.
QList<QWidget*> PrefsSyncViewController::signedInAccountViews() const
{
    if (!m_avatarView)
        return {};
    return { m_avatarView, m_nameField, m_emailField, m_appleIdConnectedLabel, m_accountInfoButton,
        m_changePasswordButton, m_deleteAccountButton, m_advancedSettingsButton };
}

// Redraws the account column from the stored user. It is called from many places, including
// notifications and finished requests, so it has to cope with running before the view is loaded
// and with running repeatedly.
void PrefsSyncViewController::updateAccountView()
{
    if (!isViewLoaded())
        return;
    QMUser* current = user();
    // On sign-out the labels are hidden but not cleared. Their old texts are overwritten before
    // they show again, because the branch for a present user sets name and email in the same pass.
    for (QWidget* shown : signedInAccountViews())
        shown->setVisible(current != nullptr);
    const QString signIn = kitText("Sign In", "Button of the Sync pane");
    if (current) {
        m_nameField->setText(current->displayName());
        m_emailField->setText(current->email());
        m_signInOutButton->setText(kitText("Sign Out", "Button of the Sync pane"));
        updateAvatarIfNeededForUser(current);
    } else {
        m_signInOutButton->setText(signIn);
    }
    // Comes after the branch above so that a rejected sign-in overrides whichever title was set
    // there. The button then reads "Sign In" behind a warning sign.
    if (credentialsRejected(m_environment.netServices ? m_environment.netServices() : nullptr))
        m_signInOutButton->setText(QStringLiteral("\u26A0\uFE0F %1").arg(signIn));
    // Has to follow the loop above, which shows this label for every signed-in user. Here it is
    // narrowed to accounts that sign in with an Apple ID.
    m_appleIdConnectedLabel->setVisible(current && current->isAuthorizedWithType(QMUserAuthTypeAppleID));
    const QString userID = current ? current->userID() : QString();
    m_userIDLabel->setText(userID.isEmpty()
            ? QString()
            : kitText("User ID: %@", "The signed-in account's identifier").replace(QStringLiteral("%@"), userID));
    // A selectable label takes the focus: without an identifier it would be
    // an empty stop for the keys and a reader.
    m_userIDLabel->setVisible(!userID.isEmpty());
}

void PrefsSyncViewController::changePasswordClicked()
{
    QMUser* current = user();
    if (!current || !view())
        return;
    // Read before the sheet opens, because it selects the sheet's mode and later tells the
    // completion whether a password was changed or added for the first time.
    const bool hasPassword = current->isAuthorizedWithType(QMUserAuthTypePassword);
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    auto* sheet = new QMXChangePasswordSheet(services, hasPassword, view()->window());
    QPointer<PrefsSyncViewController> weakSelf = this;
    const bool begun
        = sheet->beginSheet(view()->window(), [weakSelf, sheet, hasPassword](platform::ModalResponse response) {
              sheet->deleteLater();
              // Changing an existing password leaves the account's sign-in methods as they were,
              // so nothing is reloaded. The same goes for a cancelled sheet and for a pane that
              // has closed in the meantime.
              if (!weakSelf || response != platform::ModalResponseOK || hasPassword)
                  return;
              // The account's sign-in methods now include the password: the
              // pane shows the account as the server keeps it.
              weakSelf->reloadAccountFromServer();
          });
    // A sheet that did not begin will not call its completion, so it has to be deleted here.
    if (!begun)
        sheet->deleteLater();
}

// Fetches the account from the server and passes it to updateUserAndReloadWithWebUser, which
// stores it and refreshes the pane. If no client can be made or the request fails, the stored
// account and the pane stay as they are.
void PrefsSyncViewController::reloadAccountFromServer()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
    if (!client)
        return;
    QPointer<PrefsSyncViewController> weakSelf = this;
    client->fetchCurrentUser(
        [weakSelf, client](const QMWebUser& webUser) {
            platform::DispatchQueue::main().async([weakSelf, webUser] {
                if (weakSelf)
                    weakSelf->updateUserAndReloadWithWebUser(webUser);
            });
        },
        [client](const QMError& error) { QMXLogError("Error fetching the account: %@", error.description()); });
}

void PrefsSyncViewController::updateSIWAButton()
{
    if (!isViewLoaded())
        return;
    QMUser* current = user();
    // The order of the tests matters: an account with both kinds of Apple sign-in reads "Linked"
    // and not "Update". In linkOrUnlinkSIWA the same first test selects unlinking, while the other
    // two titles lead to the sign-in window.
    if (current && current->isAuthorizedWithType(QMUserAuthTypeSIWA))
        m_siwaLinkButton->setText(kitText("Linked", "Sign in with Apple is linked"));
    else if (current && current->isAuthorizedWithType(QMUserAuthTypeAppleID))
        m_siwaLinkButton->setText(kitText("Update", "Upgrade an Apple ID account to Sign in with Apple"));
    else
        m_siwaLinkButton->setText(kitText("Link", "Link Sign in with Apple"));
}

// Shows the user's avatar and skips the work when the right one is already displayed, which
// matters because updateAccountView runs on changes in the main context. An account without an
// avatar, or a missing client, gets the placeholder.
void PrefsSyncViewController::updateAvatarIfNeededForUser(QMUser* current)
{
    const QString userAvatar = current ? current->avatarMediaID() : QString();
    const std::optional<QString> wanted = userAvatar.isEmpty() ? std::nullopt : std::optional<QString>(userAvatar);
    // The flag is needed for the first call. For a user without an avatar the wanted ID is empty,
    // and so is the remembered one at the start; comparing IDs alone would return here and leave
    // the label blank.
    if (m_avatarShown && m_avatarMediaID == wanted)
        return;
    // Recorded before the request starts, so that the reply can check whether its picture is still
    // wanted. If the ID changes from A to B while A is loading, the reply for A finds B here and
    // is dropped.
    m_avatarMediaID = wanted;
    if (!wanted) {
        showAvatar(placeholderImage());
        return;
    }
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
    if (!client) {
        showAvatar(placeholderImage());
        return;
    }
    QPointer<PrefsSyncViewController> weakSelf = this;
    const QString requested = *wanted;
    client->network()->dataTask(
        client->requestForAvatarImage(requested, std::nullopt), [weakSelf, requested, client](QMDataTaskResult result) {
            const QByteArray bytes = result.data.value_or(QByteArray());
            // Decoding waits for the main queue, because QPixmap belongs to the GUI thread, as do
            // the members read here. The reply hands over just the raw bytes.
            platform::DispatchQueue::main().async([weakSelf, requested, bytes] {
                // A newer avatar request wins.
                if (!weakSelf || weakSelf->m_avatarMediaID != requested)
                    return;
                QPixmap image;
                // A missing reply, an empty one and data that is not a readable image end the same
                // way, with the placeholder.
                if (bytes.isEmpty() || !image.loadFromData(bytes))
                    image = weakSelf->placeholderImage();
                weakSelf->showAvatar(image);
            });
        });
}

void PrefsSyncViewController::showAvatar(const QPixmap& image)
{
    m_avatarView->setPixmap(roundAvatar(image));
    m_avatarShown = true;
}

// Draws a simple figure centred on x = 36, half of the 72 pixel square. The head is a circle from
// y 12 to 36. The body is an ellipse from y 42 to 86, so its lower part falls outside the pixmap
// and what remains looks like shoulders.
QPixmap PrefsSyncViewController::placeholderImage() const
{
    QPixmap placeholder(SyncPaneAvatarSize, SyncPaneAvatarSize);
    placeholder.fill(QColor(0xC9, 0xD1, 0xDA));
    QPainter painter(&placeholder);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xF4, 0xF6, 0xF8));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(24, 12, 24, 24));
    painter.drawEllipse(QRectF(10, 42, 52, 44));
    return placeholder;
}

QColor PrefsSyncViewController::syncStatusDetailColor() const
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    if (services) {
        const QMNetServicesStatusValue::Kind kind = services->status().summaryStatus().kind();
        if (kind == QMNetServicesStatusValue::Kind::error || kind == QMNetServicesStatusValue::Kind::disabled)
            return QColor(0xD7, 0x26, 0x1E);
    }
    return QColor(0x8A, 0x8A, 0x8A);
}

// Refreshes the status texts, the key notice and the sync buttons together. It runs on status
// notifications and once a second while the pane shows, so it must stay cheap and give the same
// result when nothing has changed.
void PrefsSyncViewController::updateSyncStatus()
{
    if (!isViewLoaded())
        return;
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    std::optional<platform::AttributedString> actionNeeded;
    if (services) {
        const QMNetServicesStatusValue summary = services->status().summaryStatus();
        // Yields a value when the status asks for action by the user. Its presence decides whether
        // the status view and the detail text are shown; an ordinary status leaves both hidden.
        actionNeeded = QMSyncStatusActionRequiredOnlyAttributedString(summary);
        m_syncStatusView->setStatus(summary);
    }
    m_syncStatusView->setVisible(actionNeeded.has_value());
    m_syncStatusDetailLabel->setText(services ? services->status().localizedSummaryDescriptionString() : QString());
    QPalette palette = m_syncStatusDetailLabel->palette();
    // The status's grey, darker or lighter until it reads on the pane; with
    // a margin, as the group box draws its ground a shade off the window's.
    palette.setColor(
        QPalette::WindowText, platform::readableOn(QMSyncStatusColor(), { palette.color(QPalette::Window) }, 5.0));
    m_syncStatusDetailLabel->setPalette(palette);
    m_syncStatusDetailLabel->setVisible(actionNeeded.has_value());
    updateKeyRecordNotice();
    // Called from here so that a pause begun or ended elsewhere reaches the buttons within about a
    // second while the pane is open.
    updateSyncButtons();
}

// Shows the notice while the server's key record is kept but cannot be opened, no replacement has
// been requested, and the user has not dismissed it. A missing service or syncer counts as no
// problem.
void PrefsSyncViewController::updateKeyRecordNotice()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    const std::shared_ptr<QMCryptoKeySyncer> syncer = services ? services->cryptoKeySyncer() : nullptr;
    // The syncer is tested first for a reason: it can exist only when the services do, so the
    // later use of services in this expression cannot meet a null pointer.
    const bool kept = syncer && !syncer->replacementRequested()
        && QMCryptoKeySyncer::isKeptUnreadableRecordStatus(
            services->status().juniperStatus(QMCryptoKeySyncer::cryptoKeyStatusKind()));
    m_keyRecordBox->setVisible(kept && !m_keyRecordNoticeDismissed);
}

void PrefsSyncViewController::keepWaitingForKeysClicked()
{
    // The record stays on the server as it is; the notice comes back the
    // next time the pane is shown while the keys still cannot be opened.
    m_keyRecordNoticeDismissed = true;
    updateKeyRecordNotice();
}

// Asks for confirmation before the keys on the server are overwritten. The work happens in the
// alert's completion, so this method returns without having changed anything when the alert is
// shown as a sheet.
void PrefsSyncViewController::replaceKeysClicked()
{
    auto* alert = new platform::Alert(view()->window());
    alert->setAlertStyle(platform::Alert::Style::Warning);
    alert->setMessageText(
        kitText("Replace the encryption keys on the server?", "Title of the key replacement warning"));
    alert->setInformativeText(QMXKitLocalizedString(
        QStringLiteral("The keys on the server are replaced by the keys of this computer. Entries that were "
                       "encrypted with keys only the server's copy holds can then no longer be opened on any of your "
                       "devices. Choose this only if none of your other devices can still open your journals. This "
                       "cannot be undone."),
        QStringLiteral("Message of the key replacement warning")));
    alert->addButton(kitText("Cancel", "Button to dismiss the alert"));
    alert->addButton(kitText("Replace Keys", "Button of the key replacement warning"));
    QPointer<PrefsSyncViewController> weakSelf = this;
    showSheetAlert(*alert, [weakSelf, alert](platform::ModalResponse response) {
        alert->deleteLater();
        // Cancel comes first, so Return keeps the keys.
        if (!weakSelf || response != platform::AlertSecondButtonReturn)
            return;
        // The services are looked up again after the answer, because they may have been replaced
        // or signed out while the alert was open. Without a syncer the request is dropped.
        const std::shared_ptr<QMNetServices> services
            = weakSelf->m_environment.netServices ? weakSelf->m_environment.netServices() : nullptr;
        if (const std::shared_ptr<QMCryptoKeySyncer> syncer = services ? services->cryptoKeySyncer() : nullptr)
            syncer->replaceUnreadableKeyRecordWithLocalKeys();
        // Evaluates the notice again at once, with the syncer's replacementRequested() now
        // consulted after the request, instead of waiting for the next timer tick.
        weakSelf->updateKeyRecordNotice();
    });
}

QLabel* PrefsSyncViewController::syncStatusLabel() const
{
    return m_syncStatusView->wordLabel();
}

// Both buttons need sync to be enabled. While sync is paused, "Sync Now" is off but the pause
// button stays usable, since it is then the way to resume.
void PrefsSyncViewController::updateSyncButtons()
{
    if (!isViewLoaded())
        return;
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    const bool enabled = services && services->syncEnabled();
    const bool paused = QMBaseNetServices::syncPaused();
    m_syncNowButton->setEnabled(enabled && !paused);
    m_pauseButton->setEnabled(enabled);
    m_pauseButton->setText(paused ? kitText("Unpause sync", "Button of the Sync pane while sync is paused")
                                  : kitText("Pause sync for 24 hours", "Button of the Sync pane"));
}

void PrefsSyncViewController::advancedSettingsClicked()
{
    if (m_environment.showAdvancedSyncSettings)
        m_environment.showAdvancedSyncSettings(view() ? view()->window() : nullptr);
}

void PrefsSyncViewController::getQuillmarkForiOS()
{
    QDesktopServices::openUrl(MobileApplicationURL);
}

void PrefsSyncViewController::learnMoreClicked()
{
    QDesktopServices::openUrl(SyncLearnMoreURL);
}

void PrefsSyncViewController::accountInfoButtonClicked()
{
    QDesktopServices::openUrl(QMWebConstants::accountHomeURL());
}

// Starts a sync when a syncer exists and otherwise does nothing. The result is not awaited here;
// progress reaches the pane through the status notification and the timer.
void PrefsSyncViewController::syncNowClicked()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    if (const std::shared_ptr<QMSyncer> syncer = services ? services->syncer() : nullptr)
        syncer->syncNow();
}

void PrefsSyncViewController::pauseClicked()
{
    if (QMBaseNetServices::syncPaused())
        QMBaseNetServices::unpauseSync();
    else
        QMBaseNetServices::pauseSync(1.0);
    // The static pause state has just changed, so the title and the "Sync Now" button are updated
    // right away and do not lag behind the click.
    updateSyncButtons();
}

// Stores the choice made with the radio buttons. A sender other than the optimize button counts as
// "download all". Clearing local media is offered with optimized storage alone, because that is
// the choice under which full-size media may be absent here.
void PrefsSyncViewController::mediaPreferenceChanged(QObject* sender)
{
    const bool optimize = sender == m_optimizeDeviceStorageButton;
    QMXPrefs::sharedPrefs().setOptimizeDeviceStorage(optimize);
    m_clearStorageButton->setEnabled(optimize);
}

// Counts the local media on a background context and puts the result into the storage label. It
// returns at once; the label changes later, if the count succeeds and the pane still exists.
void PrefsSyncViewController::calculateMediaSize()
{
    platform::ManagedObjectContext* main = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!main || !main->persistentStoreCoordinator())
        return;
    QPointer<PrefsSyncViewController> weakSelf = this;
    // A private context of the same store: the count never holds up the window.
    auto context
        = std::make_shared<platform::ManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(main->persistentStoreCoordinator());
    platform::ManagedObjectContext& counting = *context;
    // The main context pinned while counting keeps the store it shares
    // with the counting context: it goes before its coordinator.
    counting.perform([weakSelf, &counting, context, mainRef = main->weakRef()]() mutable {
        // The lock lasts until the block ends, so the main context cannot be destroyed in the
        // middle of a count. If it is already gone, there is nothing left to count, and the
        // private context is simply handed to the main queue for release.
        const platform::ManagedObjectContext::WeakRef::Lock pinned = mainRef.lock();
        if (!pinned) {
            platform::DispatchQueue::main().async([context = std::move(context)]() mutable { context.reset(); });
            return;
        }
        const QMResult<qint64> bytes = QMXLocalMediaStorage::localMediaByteCount(counting);
        // Stays empty when the count fails, which the main-queue block takes as the sign to leave
        // the label alone.
        QString text;
        if (bytes)
            text = QMByteCountDescription(*bytes);
        else
            QMXLogError("Error fetch media for journal: %@", bytes.error().localizedDescription());
        // The context is let go on the main queue, not on its own.
        platform::DispatchQueue::main().async([weakSelf, text, context = std::move(context)]() mutable {
            // This is the last step of the handover: the reference was moved and not copied
            // through both blocks, so the context is released here and not on its own queue.
            context.reset();
            if (!text.isEmpty() && weakSelf && weakSelf->m_storageTextField)
                weakSelf->m_storageTextField->setText(text);
        });
    });
}

// Removes full-size media that the server is known to hold and then counts again, so the label
// shows what is left. After a failure the error is logged and the label keeps its earlier size.
void PrefsSyncViewController::clearStorageClicked()
{
    if (!m_environment.purgeLocalMedia)
        return;
    QPointer<PrefsSyncViewController> weakSelf = this;
    m_environment.purgeLocalMedia([weakSelf](std::optional<QMError> error) {
        // The purge may report from another thread, so the result is brought to the main queue
        // before the pane is used.
        platform::DispatchQueue::main().async([weakSelf, error] {
            if (error) {
                QMXLogError("Error purging media storage: %@", error->description());
                return;
            }
            QMXLogInfo("Finished purging media storage");
            if (weakSelf)
                weakSelf->calculateMediaSize();
        });
    });
}

void PrefsSyncViewController::signInOutButtonClicked()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    // Either sign is enough to offer signing out: a stored user, or services that report a
    // session. If the two disagree, signing out clears up the remainder, while signing in would
    // meet an existing session.
    if (user() || (services && services->signedIn()))
        signOutClicked();
    else
        signInClicked();
}

// Opens the login window, or the server picker when Alt was held at the click. The check for an
// existing session is repeated here for callers that do not come through signInOutButtonClicked.
void PrefsSyncViewController::signInClicked()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    if (services && services->signedIn()) {
        QMXLogWarn("Sign-in button clicked, but we were already signed in.");
        return;
    }
    // Alt held: the developer sheet that picks the sync server first.
    if (m_signInModifiers.testFlag(Qt::AltModifier)) {
        auto* picker = new PrefsServerPickerViewController(view()->window());
        picker->beginSheet(view()->window(), [picker](platform::ModalResponse) { picker->deleteLater(); });
        return;
    }
    if (m_environment.showLoginWindow)
        m_environment.showLoginWindow();
}

// Passes the alert to the environment, attached to the pane's window. The alert is passed by
// reference, so the caller must keep it alive until the completion runs; the callers here delete
// it there. Without the hook no alert appears and the completion is not called, so the action
// waiting for confirmation does not happen.
void PrefsSyncViewController::showSheetAlert(
    platform::Alert& alert, std::function<void(platform::ModalResponse)> completion)
{
    if (m_environment.runSheetAlert)
        m_environment.runSheetAlert(alert, view()->window(), std::move(completion));
}

void PrefsSyncViewController::signOutClicked()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    // The confirmation warns that syncing will stop. If sync is not running there is nothing to
    // warn about, and the user is signed out directly.
    if (!services || !services->syncEnabled()) {
        signOut();
        return;
    }
    auto* alert = new platform::Alert(view()->window());
    alert->setMessageText(kitText("Stop Using Quillmark Sync?", "Title of the sign-out confirmation"));
    alert->setInformativeText(
        QMXKitLocalizedString(QStringLiteral("Your journal will remain on your computer but changes "
                                             "will no longer be synchronized between your devices."),
            QStringLiteral("Message of the sign-out confirmation")));
    alert->addButton(kitText("Stop Syncing", "Button of the sign-out confirmation"));
    alert->addButton(kitText("Cancel", "Button to dismiss the alert"));
    QPointer<PrefsSyncViewController> weakSelf = this;
    showSheetAlert(*alert, [weakSelf, alert](platform::ModalResponse response) {
        alert->deleteLater();
        // Here the first button confirms, unlike in replaceKeysClicked, where the first one
        // cancels. Changing the order of the addButton calls means changing this test as well.
        if (weakSelf && response == platform::AlertFirstButtonReturn)
            weakSelf->signOut();
    });
}

void PrefsSyncViewController::signOut()
{
    // Reset on sign-out so that the Apple ID login prompt counts as not yet shown for whoever
    // signs in next.
    QMXPrefs::sharedPrefs().setHasShownAppleIDLoginPrompt(false);
    QPointer<PrefsSyncViewController> weakSelf = this;
    QMNetServices::signOutCurrentUser([weakSelf] {
        platform::DispatchQueue::main().async([weakSelf] {
            if (weakSelf)
                weakSelf->updateAccountView();
        });
    });
}

// First step of deleting an account: the user has to sign in once more. After that,
// deleteAccountAfterSignIn asks for confirmation, deleteAccountOnServer sends the request, and the
// local sign-in is removed last.
void PrefsSyncViewController::deleteAccountButtonClicked()
{
    if (!m_environment.showLoginForAccountDeletion)
        return;
    QPointer<PrefsSyncViewController> weakSelf = this;
    m_environment.showLoginForAccountDeletion([weakSelf](const std::optional<QMWebUser>& webUser) {
        // No user means that the sign-in failed or was given up. The chain ends here, before a
        // deletion request has been sent.
        if (!webUser) {
            QMXLogError("Error deleting account. Sign in failed.");
            return;
        }
        platform::DispatchQueue::main().async([weakSelf] {
            if (weakSelf)
                weakSelf->deleteAccountAfterSignIn();
        });
    });
}

// Asks for the final confirmation. It needs the view's window for the alert, so it has to run on
// the main thread, which the caller ensures.
void PrefsSyncViewController::deleteAccountAfterSignIn()
{
    auto* alert = new platform::Alert(view()->window());
    alert->setMessageText(kitText("Delete account?", "Title of the account deletion confirmation"));
    alert->setInformativeText(
        QMXKitLocalizedString(QStringLiteral("This will permanently delete your Quillmark account. "
                                             "Are you sure you want to delete your account?"),
            QStringLiteral("Message of the account deletion confirmation")));
    alert->addButton(kitText("Delete Account", "Button of the account deletion confirmation"));
    alert->addButton(kitText("Cancel", "Button to dismiss the alert"));
    QPointer<PrefsSyncViewController> weakSelf = this;
    showSheetAlert(*alert, [weakSelf, alert](platform::ModalResponse response) {
        alert->deleteLater();
        if (weakSelf && response == platform::AlertFirstButtonReturn)
            weakSelf->deleteAccountOnServer();
    });
}

// Sends the deletion request and reports the outcome. Without a client the request cannot be sent,
// and the user sees the same failure message as for a refusal by the server.
void PrefsSyncViewController::deleteAccountOnServer()
{
    const std::shared_ptr<QMNetServices> services = m_environment.netServices ? m_environment.netServices() : nullptr;
    const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
    if (!client) {
        showDeletionFailure();
        return;
    }
    QPointer<PrefsSyncViewController> weakSelf = this;
    // The completion holds the client to keep it alive during the request. The pane is held
    // weakly, so if it closes in the meantime the result is ignored.
    client->deleteCurrentUserAccount([weakSelf, client](bool deleted) {
        platform::DispatchQueue::main().async([weakSelf, deleted] {
            if (!weakSelf)
                return;
            // Only an account the server has deleted is forgotten here; a
            // failure keeps the sign-in so the user can try again.
            if (!deleted) {
                weakSelf->showDeletionFailure();
                return;
            }
            if (weakSelf->m_environment.deleteTokenAndResetServices)
                weakSelf->m_environment.deleteTokenAndResetServices();
        });
    });
}

void PrefsSyncViewController::showDeletionFailure()
{
    auto* alert = new platform::Alert(view()->window());
    alert->setAlertStyle(platform::Alert::Style::Warning);
    alert->setMessageText(kitText("Your account could not be deleted", "Title of the account deletion failure"));
    alert->setInformativeText(QMXKitLocalizedString(QStringLiteral("The Quillmark server did not delete your account. "
                                                                   "You are still signed in; please try again later."),
        QStringLiteral("Message of the account deletion failure")));
    alert->addButton(kitText("OK", "Button to dismiss the alert"));
    showSheetAlert(*alert, [alert](platform::ModalResponse) { alert->deleteLater(); });
}

// Removes or adds Sign in with Apple, depending on what the account has. Both ways end by
// refreshing the link button and the account column, on the main queue.
void PrefsSyncViewController::linkOrUnlinkSIWA()
{
    QMUser* current = user();
    if (!current)
        return;
    // Collects the sign-in methods that would remain without Apple. An account with a password and
    // Sign in with Apple leaves the password here and may go on; one with Sign in with Apple alone
    // leaves nothing.
    QList<QMUserAuthType> others = current->typedAuthTypes();
    others.removeAll(QMUserAuthTypeSIWA);
    others.removeAll(QMUserAuthTypeAppleID);
    // An account that signs in only with Apple cannot give it up.
    if (others.isEmpty())
        return;
    QPointer<PrefsSyncViewController> weakSelf = this;
    if (current->isAuthorizedWithType(QMUserAuthTypeSIWA)) {
        auto* alert = new platform::Alert(view()->window());
        alert->setMessageText(
            kitText("Unlink your Apple Account?", "Title of the Sign in with Apple unlink confirmation"));
        alert->setInformativeText(
            QMXKitLocalizedString(QStringLiteral("You are signed in with Apple. If you unlink your "
                                                 "Apple account, you can sign in using your email address."),
                QStringLiteral("Message of the Sign in with Apple unlink confirmation")));
        alert->addButton(kitText("Unlink Apple Account", "Button of the unlink confirmation"));
        alert->addButton(kitText("Cancel", "Button to dismiss the alert"));
        showSheetAlert(*alert, [weakSelf, alert](platform::ModalResponse response) {
            alert->deleteLater();
            if (!weakSelf || response != platform::AlertFirstButtonReturn)
                return;
            const std::shared_ptr<QMNetServices> services
                = weakSelf->m_environment.netServices ? weakSelf->m_environment.netServices() : nullptr;
            const std::shared_ptr<QMNetServicesAuthManager> manager = services ? services->authManager() : nullptr;
            if (!manager)
                return;
            // The sign-in manager removes every Apple sign-in the account
            // has (the web sign-in, and an older Apple ID link made on
            // another device), then stores the account as the server keeps
            // it; the main context follows that save.
            manager->unlinkAppleID([weakSelf, manager](std::optional<QMError> error) {
                // An error is logged, but the pane is refreshed in both cases. It reads the stored
                // user, so after a failure the button still shows the link as it is.
                if (error)
                    QMXLogError("There was an error removing Sign In With Apple: %@", error->description());
                platform::DispatchQueue::main().async([weakSelf] {
                    if (!weakSelf)
                        return;
                    weakSelf->updateSIWAButton();
                    weakSelf->updateAccountView();
                });
            });
        });
        return;
    }
    if (m_environment.showSIWALogin) {
        // A cancelled or failed sign-in arrives as an empty user. It is passed on unchanged,
        // because updateUserAndReloadWithWebUser ignores an empty value.
        m_environment.showSIWALogin([weakSelf](const std::optional<QMWebUser>& webUser) {
            platform::DispatchQueue::main().async([weakSelf, webUser] {
                if (weakSelf)
                    weakSelf->updateUserAndReloadWithWebUser(webUser);
            });
        });
    }
}

// Stores the account as the server described it and then redraws the pane from the store. An empty
// user changes nothing. Callers come here on the main queue after a password was added or an Apple
// sign-in was linked.
void PrefsSyncViewController::updateUserAndReloadWithWebUser(const std::optional<QMWebUser>& webUser)
{
    if (!webUser)
        return;
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (context) {
        // The call waits for the block to finish, so the update and the save are done before the
        // views below read the user. This also makes it valid to capture the local variables by
        // reference.
        context->performAndWait([&] {
            const QMResult<QMUser*> updated = QMUser::updateOrCreateCurrentUserWithWebUser(*webUser, *context);
            if (!updated)
                QMXLogError("Error updating the user: %@", updated.error().description());
            else if (context->hasChanges()) {
                // Reached only when the update changed something, which spares a needless save. A
                // failed save is logged, and the changes stay in the context, where the refresh
                // below still sees them.
                if (const QMStatus saved = context->save(); !saved)
                    QMXLogError("Error saving data: %@", saved.error().description());
            }
        });
    }
    // Called explicitly, because the observer on the main context refreshes the account column but
    // not this button.
    updateSIWAButton();
    updateAccountView();
}
