// The master-key import window: typed, scanned from screen or camera, read from a picture, or
// restored from a cloud copy.
#include "QMXKit/Account/PrefsImportCryptoKeyViewController.h"

#include "QMXKit/Account/QRBorderView.h"
#include "QMXKit/Account/QRCodeReader.h"
#include "QMXKit/Account/QRScanningView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/UserKeys/QMSyncFetchUserKeyOperation.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/GoogleDrive/QMGoogleDriveKeyManager.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set only by showEncryptionKeyImportPrompt. The QPointer turns null by itself when the window is
// destroyed, so the next prompt builds a new one.
QPointer<PrefsImportCryptoKeyViewController> existingController;

const QUrl encryptionHelpURL(QStringLiteral("https://quillmark.app/encryption"));

// Decodes the literals as UTF-8, which texts such as "Open Image…" need for the ellipsis.
QString uiText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

// Judges by Unicode category, so capital letters and decimal digits of any script pass, not only A
// to Z and 0 to 9. The dash is the one other character let through.
bool isValidKeyCharacter(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return c == QLatin1Char('-');
    }
}

} // namespace

// Binds the window to the program's real services. The data model and the net services are looked
// up when a function runs, not here, so an environment can be made before they exist. Where they
// are missing the functions answer with false, an empty value or an error, or do nothing.
PrefsImportCryptoKeyEnvironment PrefsImportCryptoKeyEnvironment::shared()
{
    PrefsImportCryptoKeyEnvironment environment;
    // Reads the main context, so it has to be called on the main thread. A user without a key
    // fingerprint counts as one for whom no key is expected.
    environment.userExpectsKey = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        QMUser* user = model ? QMUser::currentUserInContext(model->mainContext()) : nullptr;
        return user && !user->userKeyFingerprint().isEmpty();
    };
    // The completion runs on a global queue, for the missing client as well, so a caller that
    // touches widgets must go back to the main thread itself. The client is created before the hop
    // and kept alive by the captured pointer.
    environment.fetchUserKey = [](std::function<void(QMResult<std::optional<QMWebUserKey>>)> completion) {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
        platform::DispatchQueue::global().async([client, completion] {
            if (!client) {
                completion(QMSyncErrorMake(QMSyncError::missingRequiredInformation));
                return;
            }
            const QMURLRequest request = client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/key"));
            // The reply is used as soon as the call returns, so the request is made within this
            // task, off the caller's thread.
            completion(QMSyncFetchUserKeyOperation::parseReply(request, client->network()->data(request)));
        });
    };
    // An empty string stands for no services, no session or no token alike. checkKey takes it as
    // no match.
    environment.sessionUserID = []() -> QString {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        const std::optional<QMWebSession> session = services ? services->createAuthorizedSession() : std::nullopt;
        return session && session->authToken ? session->authToken->userID : QString();
    };
    environment.importUserKeyPair = [](const QString& userID, const QByteArray& pem) {
        CryptoKeyManagerSyncStore store;
        return store.importKeyPairForKeyUsage(CryptoKeyUsage::forUserID(userID), pem).ok();
    };
    environment.saveMasterKey = [](const UserMasterKey& key) { return key.saveToKeychain(); };
    environment.syncJournals = [] {
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        if (const std::shared_ptr<QMSyncer> syncer = services ? services->syncer() : nullptr)
            syncer->syncJournalsNow(false, {});
    };
    environment.keyIsInCloudKit = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        return model && UserMasterKey::isInCloudKit(model->mainContext());
    };
    environment.keyIsInDrive = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        return model && UserMasterKey::isInDrive(model->mainContext());
    };
    // Takes a copy of the sessionUserID function, because this local environment is returned by
    // value and a reference to it would dangle. Without a signed-in user the completion gets
    // nullopt at once and nothing is fetched.
    environment.fetchCloudKitKey
        = [sessionUserID = environment.sessionUserID](std::function<void(std::optional<UserMasterKey>)> completion) {
              const QString userID = sessionUserID();
              if (userID.isEmpty()) {
                  completion(std::nullopt);
                  return;
              }
              UserMasterKey::fetchCloudKitRecord(
                  userID, [completion](std::optional<UserMasterKey> key, std::optional<QMError> error) {
                      // The error ends in the log. The window only learns whether there is a key,
                      // and shows the same alert for a failure as for a missing copy.
                      if (error)
                          QMXLogWarn("Unable to fetch the master key from CloudKit: %@", error->description());
                      completion(key);
                  });
          };
    environment.importFromGoogleDrive = [](std::function<void(QMStatus)> completion) {
        QMGoogleDriveKeyManager::shared().importKeyFromGoogleDrive(
            QMGoogleDriveKeyManager::browserPresenter(), completion);
    };
    environment.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    environment.hideEncryptedJournals = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        if (!model)
            return;
        platform::ManagedObjectContext& context = model->mainContext();
        for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
            const QString syncID = journal->syncJournalID();
            // The counters below are keyed by the sync ID, so a journal without one cannot be
            // checked for pending work and is left visible.
            if (!journal->wantsEncryptionValue() || syncID.isEmpty())
                continue;
            // A journal with work still to upload stays, so nothing of it is stranded.
            if (QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(syncID, context) == 0
                && QMSyncMediaUploadCounter::countOfMediaThatNeedUpload(syncID, context) == 0)
                journal->setHiddenValue(true);
        }
        // Saved once after the loop, so the hidden marks of all journals go into the store
        // together.
        saveIfPossible(context);
    };
    return environment;
}

// Builds the controls first, then connects them, then sets their state. Qt::Window makes this a
// window of its own even when it has a parent.
PrefsImportCryptoKeyViewController::PrefsImportCryptoKeyViewController(
    PrefsImportCryptoKeyEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("importCryptoKeyWindow"));
    setWindowTitle(QMXKitLocalizedString(QStringLiteral("Enter Encryption Key"),
        QStringLiteral("Title of the window where the encryption key is entered.")));
    // Created before m_content, so it lies beneath it. resizeEvent gives both the same rectangle.
    m_background = new QRBorderView(this);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    // The font height serves as the unit for margins and sizes, so the window grows with the
    // user's font. At a height of 16 the minimum size below is 480 by 384.
    const int em = fontMetrics().height();
    column->setContentsMargins(em, em, em, em);
    column->setSpacing(em / 2);
    // Top to bottom, which is also the Tab order.
    addHeadingAndBackups(column);
    addManualEntry(column);
    addScanning(column);
    column->addStretch(1);
    addKeyUnavailableLink(column);
    // Connected only after the tabs were added, since adding the first tab already emits
    // currentChanged and would call scanningModeToggled during construction.
    connectControls();
    // Needs the scanning view made by addScanning, so it cannot move above that call.
    m_background->setTransparentRectView(m_scanningView);
    resize(m_content->sizeHint().expandedTo(QSize(em * 30, em * 24)));
    prepareViews();
}

// The description gets no text here, and both restore buttons are made whether or not a copy
// exists. setBackupHints later fills in the one and hides what does not apply of the others.
void PrefsImportCryptoKeyViewController::addHeadingAndBackups(QVBoxLayout* column)
{
    auto* title = new QLabel(uiText("Your Encryption Key", "Heading of the encryption key import window."), m_content);
    QFont heading = title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    title->setFont(heading);
    column->addWidget(title);

    m_description = new QLabel(m_content);
    m_description->setObjectName(QStringLiteral("descriptionTextField"));
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    auto* backups = new QHBoxLayout;
    m_icloudButton = new QPushButton(
        uiText("Restore from Online Account", "Button that fetches the encryption key from its iCloud copy."),
        m_content);
    m_icloudButton->setObjectName(QStringLiteral("signInWithIcloudButton"));
    m_googleButton = new QPushButton(
        uiText("Sign in with Google", "Button that fetches the encryption key from its Google Drive copy."), m_content);
    m_googleButton->setObjectName(QStringLiteral("signInWithGoogleButton"));
    backups->addWidget(m_icloudButton);
    backups->addWidget(m_googleButton);
    backups->addStretch();
    column->addLayout(backups);
}

// The label above the field also starts empty, because its wording depends on whether restore
// buttons precede it. setBackupHints chooses it.
void PrefsImportCryptoKeyViewController::addManualEntry(QVBoxLayout* column)
{
    m_enterManuallyText = new QLabel(m_content);
    m_enterManuallyText->setObjectName(QStringLiteral("enterManuallyTextField"));
    m_enterManuallyText->setWordWrap(true);
    column->addWidget(m_enterManuallyText);
    m_keyField = new QLineEdit(m_content);
    m_keyField->setObjectName(QStringLiteral("encryptionKeyField"));
    m_keyField->setPlaceholderText(QStringLiteral("Q7-…"));
    m_keyField->setAccessibleName(uiText("Encryption key", "Accessible name of the encryption key field."));
    // Measured with the wide letter W, so 34 characters fit even in a proportional font.
    m_keyField->setMinimumWidth(m_keyField->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 34);
    column->addWidget(m_keyField);
    m_enterManuallyText->setBuddy(m_keyField);
    auto* manualButtons = new QHBoxLayout;
    m_scanButton = new QPushButton(QIcon::fromTheme(QStringLiteral("camera-photo")),
        uiText("Scan QR Code", "Button that switches the key import window to scanning."), m_content);
    m_scanButton->setObjectName(QStringLiteral("scanQRCodeButton"));
    m_helpButton = new QPushButton(QIcon::fromTheme(QStringLiteral("help-browser")),
        uiText("Help", "Button that opens the help page about encryption."), m_content);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    manualButtons->addWidget(m_scanButton);
    manualButtons->addStretch();
    manualButtons->addWidget(m_helpButton);
    column->addLayout(manualButtons);
}

// Creates the controls of scanning mode. setScanningShown shows and hides them as a group,
// opposite to the typing controls.
void PrefsImportCryptoKeyViewController::addScanning(QVBoxLayout* column)
{
    m_modeToggle = new QTabBar(m_content);
    m_modeToggle->setObjectName(QStringLiteral("scanningModeToggle"));
    m_modeToggle->setAccessibleName(
        uiText("Scan from", "Accessible name of the choice between screen and camera scanning."));
    // The order of the tabs is a contract: scanningModeToggled takes index 0 as the screen and any
    // other index as the camera.
    m_modeToggle->addTab(uiText("Screen", "Scanning mode: QR codes shown on this screen."));
    m_modeToggle->addTab(uiText("Camera", "Scanning mode: QR codes held up to the camera."));
    m_modeToggle->setDrawBase(false);
    m_modeToggle->setExpanding(false);
    column->addWidget(m_modeToggle, 0, Qt::AlignHCenter);
    m_scanningView = new QRScanningView(m_content);
    // The scanner takes the room while it shows; otherwise the room goes
    // above the link at the bottom.
    column->addWidget(m_scanningView, 100);
    auto* scanButtons = new QHBoxLayout;
    m_openImageButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-open")),
        uiText("Open Image…", "Button that reads the QR code of the encryption key from a picture file."), m_content);
    m_openImageButton->setObjectName(QStringLiteral("openImageButton"));
    m_enterManuallyButton = new QPushButton(
        uiText("Enter Manually", "Button that switches the key import window back to typing."), m_content);
    m_enterManuallyButton->setObjectName(QStringLiteral("enterManuallyButton"));
    scanButtons->addWidget(m_openImageButton);
    scanButtons->addStretch();
    scanButtons->addWidget(m_enterManuallyButton);
    column->addLayout(scanButtons);
}

// A flat button stands in for a link, which keeps keyboard focus and the clicked signal. It
// belongs to neither mode and stays visible in both.
void PrefsImportCryptoKeyViewController::addKeyUnavailableLink(QVBoxLayout* column)
{
    m_keyUnavailable = new QPushButton(
        uiText("I don't have my encryption key", "Link for a user who has lost the encryption key."), m_content);
    m_keyUnavailable->setObjectName(QStringLiteral("keyUnavailableField"));
    m_keyUnavailable->setFlat(true);
    m_keyUnavailable->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_keyUnavailable, 0, Qt::AlignLeft);
}

void PrefsImportCryptoKeyViewController::connectControls()
{
    connect(m_keyField, &QLineEdit::textChanged, this, &PrefsImportCryptoKeyViewController::controlTextDidChange);
    connect(m_scanButton, &QPushButton::clicked, this, &PrefsImportCryptoKeyViewController::clickedScanButton);
    connect(m_enterManuallyButton, &QPushButton::clicked, this,
        &PrefsImportCryptoKeyViewController::clickedEnterManuallyButton);
    connect(m_modeToggle, &QTabBar::currentChanged, this, &PrefsImportCryptoKeyViewController::scanningModeToggled);
    connect(m_helpButton, &QPushButton::clicked, this, &PrefsImportCryptoKeyViewController::clickedHelpButton);
    connect(m_icloudButton, &QPushButton::clicked, this,
        &PrefsImportCryptoKeyViewController::signInWithIcloudButtonClicked);
    connect(m_googleButton, &QPushButton::clicked, this,
        &PrefsImportCryptoKeyViewController::signInWithGoogleButtonClicked);
    connect(m_openImageButton, &QPushButton::clicked, this, &PrefsImportCryptoKeyViewController::openImageFileClicked);
    connect(m_keyUnavailable, &QPushButton::clicked, this, &PrefsImportCryptoKeyViewController::keyUnavailableClicked);
}

PrefsImportCryptoKeyViewController::~PrefsImportCryptoKeyViewController() = default;

// Null when no prompt is open. A window constructed directly, without
// showEncryptionKeyImportPrompt, is not reported.
PrefsImportCryptoKeyViewController* PrefsImportCryptoKeyViewController::existingImportCryptoKeyViewController()
{
    return existingController.data();
}

// Keeps to one prompt at a time. If one is open it is brought to the front and the environment
// passed in is dropped, so the open window goes on with the one it was made with.
PrefsImportCryptoKeyViewController* PrefsImportCryptoKeyViewController::showEncryptionKeyImportPrompt(
    PrefsImportCryptoKeyEnvironment environment)
{
    if (existingController) {
        existingController->show();
        existingController->raise();
        existingController->activateWindow();
        return existingController;
    }
    auto* controller = new PrefsImportCryptoKeyViewController(std::move(environment));
    // Nobody else owns the window: closing it deletes it. The returned pointer therefore goes
    // stale after a close, and callers that keep it need a QPointer.
    controller->setAttribute(Qt::WA_DeleteOnClose);
    existingController = controller;
    controller->show();
    controller->raise();
    controller->activateWindow();
    return controller;
}

// Drops unsuitable characters without converting them, so lower case letters are lost and not
// raised. "Q7-AB cd" becomes "Q7-AB": the space, c and d go, and the rest keeps its order.
QString PrefsImportCryptoKeyViewController::keepingValidKeyCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (isValidKeyCharacter(c))
            kept.append(c);
    }
    return kept;
}

// The two children overlap, which no layout of this window arranges, so both are sized by hand to
// fill it.
void PrefsImportCryptoKeyViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_content->setGeometry(rect());
}

// Spontaneous show events come from the window system, for instance when a minimized window
// returns. They are passed over, because prepareViews would throw a user who is scanning back to
// typing. A show from the program does start afresh.
void PrefsImportCryptoKeyViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        prepareViews();
}

// Asks isHidden and not isVisible, because a child counts as invisible until its window is shown.
// The answer is thus right before the first show too.
bool PrefsImportCryptoKeyViewController::isScanning() const
{
    return !m_scanningView->isHidden();
}

// Switches the two groups of controls against each other. Passing false shows the restore buttons
// and the description without regard to any backup, so setBackupHints has to run afterwards to
// hide those that do not apply.
void PrefsImportCryptoKeyViewController::setScanningShown(bool scanning)
{
    // The casts give the braced list one element type. Without them the differing pointer types
    // could not be deduced.
    for (QWidget* view : { static_cast<QWidget*>(m_scanningView), static_cast<QWidget*>(m_modeToggle),
             static_cast<QWidget*>(m_openImageButton), static_cast<QWidget*>(m_enterManuallyButton) })
        view->setVisible(scanning);
    for (QWidget* view : { static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_icloudButton),
             static_cast<QWidget*>(m_googleButton), static_cast<QWidget*>(m_enterManuallyText),
             static_cast<QWidget*>(m_keyField), static_cast<QWidget*>(m_helpButton),
             static_cast<QWidget*>(m_scanButton) })
        view->setVisible(!scanning);
    // The scanning view, whose area the background leaves transparent, has just appeared or gone,
    // so the background is painted again.
    m_background->update();
}

// Puts the window into its starting state and asks the server for the user's encrypted key. That
// key is one half of what checkKey needs; the other half is the master key the user supplies. It
// runs on construction and again on each show made by the program.
void PrefsImportCryptoKeyViewController::prepareViews()
{
    setScanningShown(false);
    // Scanner, timer and network callbacks can fire after the window was deleted, so they hold it
    // through a QPointer and check that first.
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    m_scanningView->qrHandler = [weak](const QString& message) {
        if (weak)
            weak->receivedQRMessage(message);
    };
    // An environment without this function is treated like a user without an expected key.
    if (!m_environment.userExpectsKey || !m_environment.userExpectsKey()) {
        QMXLogWarn("Presented a key import sheet, but we have no user with an expected key");
        // Deferred to the event loop because this can run inside the constructor. Closing at once
        // would be undone by the show() that showEncryptionKeyImportPrompt calls next.
        QTimer::singleShot(0, this, [weak] {
            if (weak)
                weak->dismiss();
        });
        return;
    }
    setBackupHints();
    if (!m_environment.fetchUserKey)
        return;
    m_environment.fetchUserKey([weak](QMResult<std::optional<QMWebUserKey>> result) {
        // The state is only touched on the main thread.
        platform::DispatchQueue::main().async([weak, result] {
            if (!weak)
                return;
            if (!result) {
                QMXLogWarn("Unable to fetch user key: %@", result.error().description());
                return;
            }
            // A successful reply that holds no key changes nothing, and checkKey goes on waiting
            // for the encrypted half.
            if (*result)
                weak->receivedUserKey(**result);
        });
    });
}

// Fits buttons and texts to the backups that exist. With a copy in Drive alone, the Google button
// shows, the description names Google Drive and the label reads "Or enter your code manually."
// With no copy, buttons and description are hidden and the label becomes "Enter your encryption
// key."
void PrefsImportCryptoKeyViewController::setBackupHints()
{
    const bool inCloudKit = m_environment.keyIsInCloudKit && m_environment.keyIsInCloudKit();
    const bool inDrive = m_environment.keyIsInDrive && m_environment.keyIsInDrive();
    m_icloudButton->setVisible(inCloudKit);
    m_googleButton->setVisible(inDrive);
    m_enterManuallyText->setText(QMXKitLocalizedString(QStringLiteral("Or enter your code manually."),
        QStringLiteral(
            "Label following several options to sign in to fetch the user's encryption key. This label instead "
            "lets the user know they can enter the encryption key manually rather than signing in to another "
            "service.")));
    const QString comment = QStringLiteral("Prompt to sign in to fetch the user's encryption key.");
    QString hint;
    if (inCloudKit && inDrive)
        hint = QMXKitLocalizedString(QStringLiteral("It looks like your encryption key was backed up to these "
                                                    "services. Sign in to one and we'll retrieve it for you."),
            comment);
    else if (inCloudKit)
        hint = QMXKitLocalizedString(QStringLiteral("It looks like your encryption key was backed up to your online "
                                                    "account. Sign in and we’ll retrieve it for you."),
            comment);
    else if (inDrive)
        hint = QMXKitLocalizedString(QStringLiteral("It looks like your encryption key was backed up to Google Drive. "
                                                    "Sign in and we’ll retrieve it for you."),
            comment);
    m_description->setText(hint);
    m_description->setVisible(!hint.isEmpty());
    if (hint.isEmpty())
        m_enterManuallyText->setText(QMXKitLocalizedString(QStringLiteral("Enter your encryption key."),
            QStringLiteral("Prompt to enter the encryption key in a text field.")));
}

// Runs on each edit, so no confirm button is needed: the key is tried as soon as the text parses.
// Text that is no key yields nullopt and clears the previous candidate, even one that came from a
// scan.
void PrefsImportCryptoKeyViewController::controlTextDidChange()
{
    if (m_accepted)
        return;
    setMasterKey(UserMasterKey::fromUserString(keepingValidKeyCharacters(m_keyField->text())));
}

// Unlike typing, a code that is no key link leaves the current candidate in place, so stray codes
// in view of the scanner do no harm to a key already entered.
void PrefsImportCryptoKeyViewController::receivedQRMessage(const QString& message)
{
    if (m_accepted)
        return;
    // A scanned code is read as it is: only a key link counts.
    if (std::optional<UserMasterKey> key = UserMasterKey::fromURL(message))
        setMasterKey(std::move(key));
}

// Returns whether the picture held a key link, not whether that key was accepted. The first such
// link is used and later ones are not looked at.
bool PrefsImportCryptoKeyViewController::scanImageFile(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the picture, as photos from phones are often saved turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    for (const QString& message : QRCodeReader::messages(image)) {
        if (UserMasterKey::fromURL(message)) {
            receivedQRMessage(message);
            return true;
        }
    }
    return false;
}

// The dialog is opened without blocking, so the window may be gone by the time a file is chosen.
// The alert appears only when no key link was found; a link whose key does not fit this account
// brings no message.
void PrefsImportCryptoKeyViewController::openImageFileClicked()
{
    auto* dialog = new QFileDialog(this,
        QMXKitLocalizedString(
            QStringLiteral("Open Image"), QStringLiteral("Title of the dialog that picks a picture of a QR code.")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters(
        { QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("application/octet-stream") });
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    platform::onFileChosen(dialog, this, [weak](const QString& path) {
        if (!weak || weak->scanImageFile(path))
            return;
        platform::Alert alert(weak);
        alert.setMessageText(QMXKitLocalizedString(QStringLiteral("No encryption key found"),
            QStringLiteral("Alert title when a picture holds no key QR code.")));
        alert.setInformativeText(
            QMXKitLocalizedString(QStringLiteral("The picture holds no QR code of an encryption key."),
                QStringLiteral("Alert text when a picture holds no key QR code.")));
        alert.runModal();
    });
    dialog->open();
}

// Typed, scanned and fetched master keys all come through here. Like receivedUserKey it ends in
// checkKey, so the two halves may arrive in either order.
void PrefsImportCryptoKeyViewController::setMasterKey(std::optional<UserMasterKey> key)
{
    m_masterKey = std::move(key);
    checkKey();
}

// A key without its private part clears the stored data, so that no master key is tried against an
// outdated one.
void PrefsImportCryptoKeyViewController::receivedUserKey(std::optional<QMWebUserKey> key)
{
    if (key && key->encryptedPrivateKey)
        m_encryptedKeyData = key->encryptedPrivateKey->data;
    else
        m_encryptedKeyData.reset();
    checkKey();
}

// Accepts the master key once it decrypts the user's private key and belongs to the signed-in
// account. If a key is typed before the server answers, the first call stops for want of encrypted
// data, and the call from receivedUserKey completes the check. Each failed step returns silently,
// since a half-typed key is the normal case and the user may go on.
void PrefsImportCryptoKeyViewController::checkKey()
{
    if (m_accepted || !m_masterKey || !m_encryptedKeyData)
        return;
    const std::optional<QMSyncSymmetricCryptor> cryptor = m_masterKey->cryptor();
    if (!cryptor)
        return;
    std::optional<QByteArray> pem = cryptor->decryptData(*m_encryptedKeyData);
    if (!pem)
        return;
    const QString sessionUserID = m_environment.sessionUserID ? m_environment.sessionUserID() : QString();
    // Decryption alone is not enough: the account named in the master key must be the signed-in
    // one. The conditions run left to right, so nothing is imported for an empty or different
    // user, or without an import function.
    const bool imported = !sessionUserID.isEmpty() && sessionUserID == m_masterKey->accountID()
        && m_environment.importUserKeyPair && m_environment.importUserKeyPair(sessionUserID, *pem);
    // The plain private key is not left behind in freed memory.
    pem->fill('\0');
    if (!imported)
        return;
    // At this point the key pair is already imported. A failed save, or an environment without a
    // save function, is therefore only logged, and syncing and acceptance still follow.
    const QMStatus saved = m_environment.saveMasterKey
        ? m_environment.saveMasterKey(*m_masterKey)
        : QMStatus(QMSyncErrorMake(QMSyncError::missingRequiredInformation));
    if (!saved) {
        QMXLogWarn("Master key imported successfully, but we couldn't save it to the keychain! %@",
            saved.error().description());
    } else {
        QMXLogInfo("Imported master key.");
        // Posted only after a successful save, so observers may take the notification to mean that
        // the master key is stored.
        platform::NotificationCenter::defaultCenter().post(QMXImportedMasterKeyNotification, this);
    }
    // Comes after the import, so that the sync started here finds the key pair in place.
    if (m_environment.syncJournals)
        m_environment.syncJournals();
    accept();
}

// Shows success for a moment and then closes the window.
void PrefsImportCryptoKeyViewController::accept()
{
    // From here on typing, scans and late server replies are ignored. Otherwise they could import
    // the same key again during the second before the window closes.
    m_accepted = true;
    m_keyField->setEnabled(false);
    QPalette palette = m_keyField->palette();
    // The field was just disabled, so the Disabled group is the one being drawn. Setting the other
    // two keeps the colour the same whatever state the field is in.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Text, acceptedKeyColor());
    m_keyField->setPalette(palette);
    m_scanningView->setScanningAccepted(true);
    m_scanningView->qrHandler = [](const QString&) {};
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    // Leaves the accepted state visible for 1000 ms. With this window as the timer's context, the
    // call is dropped if the user closes it sooner.
    QTimer::singleShot(1000, this, [weak] {
        if (weak)
            weak->dismiss();
    });
}

// Closing also deletes a window made by showEncryptionKeyImportPrompt, so callers make this their
// last step.
void PrefsImportCryptoKeyViewController::dismiss()
{
    hide();
    close();
}

// The button just clicked is hidden by the switch, so the focus is handed on explicitly.
void PrefsImportCryptoKeyViewController::clickedScanButton()
{
    setScanningShown(true);
    m_scanningView->setFocus();
}

void PrefsImportCryptoKeyViewController::clickedEnterManuallyButton()
{
    setScanningShown(false);
    // Must follow setScanningShown(false), which has just shown both restore buttons even if there
    // is no copy to restore from.
    setBackupHints();
    m_keyField->setFocus();
}

void PrefsImportCryptoKeyViewController::scanningModeToggled(int segment)
{
    m_scanningView->setScanningMode(
        segment == 0 ? QRScanningView::ScanningMode::screen : QRScanningView::ScanningMode::camera);
}

void PrefsImportCryptoKeyViewController::clickedHelpButton()
{
    if (m_environment.openURL)
        m_environment.openURL(encryptionHelpURL);
}

void PrefsImportCryptoKeyViewController::signInWithIcloudButtonClicked()
{
    // No settings pane holds the cloud copy here: it is read directly and
    // checked like a typed key.
    if (!m_environment.fetchCloudKitKey)
        return;
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    m_environment.fetchCloudKitKey([weak](std::optional<UserMasterKey> key) {
        // The fetch may complete on another thread, so the widget work moves to the main one.
        platform::DispatchQueue::main().async([weak, key] {
            if (!weak)
                return;
            // The fetched key takes the same path as a typed one and still has to pass checkKey.
            // The alert below covers only the case that no key came back.
            if (key) {
                weak->setMasterKey(key);
                return;
            }
            platform::Alert alert(weak);
            alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Unable to locate key in your online account"),
                QStringLiteral("Alert title for online account key error")));
            alert.setInformativeText(
                QMXKitLocalizedString(QStringLiteral("We were not able to locate your encryption key in your online "
                                                     "account. Try again, or choose another method."),
                    QStringLiteral("Alert informative text for online account key error")));
            alert.runModal();
        });
    });
}

// windowHandle() is null until the window has a native counterpart, and in that state the click is
// ignored.
void PrefsImportCryptoKeyViewController::signInWithGoogleButtonClicked()
{
    if (!windowHandle() || !m_environment.importFromGoogleDrive)
        return;
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    m_environment.importFromGoogleDrive([weak](QMStatus status) {
        // Only a failure is reported here; after a success this window takes no further step of
        // its own.
        if (status)
            return;
        QMLogError("Error importing key: %@", status.error().description());
        // The error is logged on whichever thread the callback runs, but the alert has to be built
        // on the main thread.
        platform::DispatchQueue::main().async([weak] {
            platform::Alert alert(weak);
            alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Unable to locate key in Google Drive"),
                QStringLiteral("Alert title for google drive key error")));
            alert.setInformativeText(
                QMXKitLocalizedString(QStringLiteral("We were not able to locate your encryption key that was saved to "
                                                     "your Google Drive account. Try again, or choose another method."),
                    QStringLiteral("Alert informative text for google drive key error")));
            alert.addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("Button text")));
            alert.runModal();
        });
    });
}

// Offers to hide the journals that cannot be read here. What is hidden is decided by the
// environment's hideEncryptedJournals, which passes over journals with unsent work.
void PrefsImportCryptoKeyViewController::keyUnavailableClicked()
{
    if (!windowHandle())
        return;
    // Allocated on the heap because the sheet is shown without blocking and must outlive this
    // method. The response handler deletes it before anything else, so that every answer frees it.
    auto* alert = new platform::Alert(this);
    alert->setObjectName(QStringLiteral("hideEncryptedJournalsAlert"));
    alert->setMessageText(QMXKitLocalizedString(
        QStringLiteral("Hide Encrypted Journals from this device?"), QStringLiteral("Title of an alert view")));
    alert->setInformativeText(QMXKitLocalizedString(
        QStringLiteral(
            "Without the encryption key, you cannot sync the encrypted journals to this device. Hide these journals to "
            "continue syncing un-encrypted journals. These journals can be re-synced via the toggle in Selective "
            "Sync."),
        QStringLiteral("Text in a prompt to the user.")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Hide journals"), QStringLiteral("Button text")));
    // Return must not hide journals by accident.
    alert->setReturnAnswersFirstButton(false);
    alert->addButton(platform::Alert::cancelButtonTitle());
    QPointer<PrefsImportCryptoKeyViewController> weak = this;
    alert->beginSheetModal(this, [alert, weak](platform::ModalResponse response) {
        alert->deleteLater();
        // Only the first button, "Hide journals", goes on. Any other answer leaves the journals
        // and the window as they were, so the user can still enter a key.
        if (response != platform::AlertFirstButtonReturn || !weak)
            return;
        if (weak->m_environment.hideEncryptedJournals)
            weak->m_environment.hideEncryptedJournals();
        weak->dismiss();
    });
}
