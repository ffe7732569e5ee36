// The sheet showing the account's master key: its text, QR code, kept copies, further copies and
// the recovery kit.
#include "QMXKit/Account/PrefsShowCryptoKeyViewController.h"

#include "QMXKit/Account/QRCodeView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/Encryption/UserKeys/UserKeyRecoveryKit.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/sync/GoogleDrive/QMGoogleDriveKeyManager.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"

#include "platform/cloudkit/CloudDatabase.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Displays the master key when the sheet appears and hands it on to the online account, Google
// Drive, a printer or a PDF file. Everything account-related goes through the environment's
// functions, which shared() binds to the live model, keychain and services. viewWillAppear reads
// the key and the backup state for display, while the online backup and both exports ask
// currentKey again instead of using m_key. Printing and saving share the recovery kit's HTML and
// renderDocument, so their pages are set up alike. Backup completions may come after the sheet is
// gone, so they hold it weakly.
constexpr qreal marginPoints = 36;

// Gives null without a data model as well as without a current user, so callers need a single
// check. The user belongs to the main context, which ties its use to the main thread.
QMUser* currentUser()
{
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    return model ? QMUser::currentUserInContext(model->mainContext()) : nullptr;
}

// A small coloured mark with a name beside it, for a backup place.
QWidget* badge(const QString& name, const QString& objectName, QWidget* parent)
{
    auto* view = new QLabel(QStringLiteral("\u2713 ") + name, parent);
    view->setObjectName(objectName);
    // The visible text is only a tick and a name, so the accessible name says in words what the
    // tick means.
    view->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Backed up to %1"), QStringLiteral("Accessible name of a backup badge."))
            .arg(name));
    QFont font = view->font();
    font.setBold(true);
    view->setFont(font);
    const int em = view->fontMetrics().height();
    // The padding follows the font: a height of 16 pixels gives 5 at the sides and 2 above and
    // below.
    view->setContentsMargins(em / 3, em / 8, em / 3, em / 8);
    // A label does not fill its background by default; without this the white text would stand on
    // the sheet's own colour.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    // The same green as PrefsImportCryptoKeyViewController::acceptedKeyColor, repeated here by
    // value, so a change of one does not reach the other.
    palette.setColor(QPalette::Window, QColor(70, 124, 36));
    palette.setColor(QPalette::WindowText, Qt::white);
    view->setPalette(palette);
    return view;
}

void renderDocument(QTextDocument& document, QPagedPaintDevice& device)
{
    // Page size and margins have to be set before print, which breaks the document into pages by
    // them. Letter is 612 by 792 points, so margins of 36 leave the device an area of 540 by 720.
    device.setPageSize(QPageSize(QPageSize::Letter));
    device.setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints), QPageLayout::Point);
    document.print(&device);
}

} // namespace

// The functions capture nothing and look the shared objects up at each call, so a sheet that stays
// open follows a change of model or session. Where a model, session or user is absent they answer
// none or false, or do nothing.
PrefsShowCryptoKeyEnvironment PrefsShowCryptoKeyEnvironment::shared()
{
    PrefsShowCryptoKeyEnvironment environment;
    environment.currentKey = []() -> std::optional<UserMasterKey> {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        const std::optional<QMWebSession> session = services ? services->createAuthorizedSession() : std::nullopt;
        if (!session)
            return std::nullopt;
        // The keychain is asked for the key of this session, so without an authorized session
        // there is no key to show or export.
        return UserMasterKey::fromKeychain(*session);
    };
    environment.keyIsInCloudKit = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        return model && UserMasterKey::isInCloudKit(model->mainContext());
    };
    environment.keyIsInDrive = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        return model && UserMasterKey::isInDrive(model->mainContext());
    };
    // Has three answers: none without a user, otherwise the user's flag. backupToIcloud goes on
    // only with a definite false.
    environment.userHasSavedKeyToCloudKit = []() -> std::optional<bool> {
        QMUser* user = currentUser();
        if (!user)
            return std::nullopt;
        return user->hasSavedMasterKeyToCloudKitValue();
    };
    environment.markUserHasSavedKeyToCloudKit = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        QMUser* user = currentUser();
        if (!model || !user)
            return;
        user->setHasSavedMasterKeyToCloudKitValue(true);
        // Saved at once, so that the flag does not wait for some later save of the main context.
        saveIfPossible(model->mainContext());
    };
    environment.saveKeyToCloudKit
        = [](const UserMasterKey& key, std::function<void(std::optional<QMError>)> completion) {
              key.saveToCloudKit(std::move(completion));
          };
    // Unlike the CloudKit copy, this call is handed no key, only the browser presenter and the
    // completion.
    environment.uploadKeyToGoogleDrive = [](std::function<void(QMStatus)> completion) {
        QMGoogleDriveKeyManager::shared().uploadEncryptionKeyIfNeeded(
            QMGoogleDriveKeyManager::browserPresenter(), completion);
    };
    environment.recoveryKitHTML = [](const UserMasterKey& key) { return UserKeyRecoveryKit::recoveryKitHTML(key); };
    environment.recordScreenView = [](const QString& screen) { QMEventTrackingManager::trackScreenViewed(screen); };
    return environment;
}

// Only builds and connects the controls. The key text, QR code, status and badge visibility are
// filled in by viewWillAppear, so they mean nothing before the sheet is first shown.
PrefsShowCryptoKeyViewController::PrefsShowCryptoKeyViewController(
    PrefsShowCryptoKeyEnvironment environment, QWidget* parent)
    : platform::Sheet(parent)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("showCryptoKeySheet"));
    setWindowTitle(QMXKitLocalizedString(
        QStringLiteral("Encryption Key"), QStringLiteral("Title of the sheet that shows the encryption key.")));
    const int em = fontMetrics().height();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(em / 2);
    auto* title = new QLabel(QMXKitLocalizedString(QStringLiteral("Your Encryption Key"),
                                 QStringLiteral("Heading of the sheet that shows the encryption key.")),
        this);
    QFont heading = title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    title->setFont(heading);
    column->addWidget(title);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("encryptionStatusDescriptionLabel"));
    m_status->setWordWrap(true);
    // setStatus writes HTML, so the format is fixed here instead of leaving the label to guess it
    // from the text.
    m_status->setTextFormat(Qt::RichText);
    column->addWidget(m_status);
    auto* places = new QHBoxLayout;
    m_icloudBadge = badge(QStringLiteral("Online Account"), QStringLiteral("backedUpToIcloudView"), this);
    m_googleBadge = badge(QStringLiteral("Google Drive"), QStringLiteral("backedUpToGoogleView"), this);
    m_backupButton
        = new QPushButton(QMXKitLocalizedString(QStringLiteral("Create New Backup…"),
                              QStringLiteral("Button that opens the menu of backup places for the encryption key.")),
            this);
    m_backupButton->setObjectName(QStringLiteral("createNewBackupButton"));
    places->addWidget(m_icloudBadge);
    places->addWidget(m_googleBadge);
    places->addStretch();
    places->addWidget(m_backupButton);
    column->addLayout(places);

    m_keyField = new QLineEdit(this);
    m_keyField->setObjectName(QStringLiteral("encryptionKeyField"));
    // Read-only text can still be selected and copied, which a disabled field would not allow.
    m_keyField->setReadOnly(true);
    m_keyField->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Encryption key"), QStringLiteral("Accessible name of the encryption key field.")));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size, so the field's size is put on it; it must be
    // read before setFont replaces the field's font.
    mono.setPointSizeF(m_keyField->font().pointSizeF());
    m_keyField->setFont(mono);
    column->addWidget(m_keyField);
    m_qrCodeView = new QRCodeView(this);
    m_qrCodeView->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("QR code of the encryption key"), QStringLiteral("Accessible name of the key's QR code.")));
    m_qrCodeView->setMinimumSize(em * 10, em * 10);
    // The stretch of 1 gives extra height to the QR code when the sheet grows, while the other
    // rows keep theirs.
    column->addWidget(m_qrCodeView, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_printButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
        QMXKitLocalizedString(QStringLiteral("Print Recovery Kit…"),
            QStringLiteral("Button that prints the encryption key's recovery kit.")),
        this);
    m_printButton->setObjectName(QStringLiteral("printCryptoKeyButton"));
    m_saveButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")),
        QMXKitLocalizedString(QStringLiteral("Save Recovery Kit…"),
            QStringLiteral("Button that saves the encryption key's recovery kit as a PDF file.")),
        this);
    m_saveButton->setObjectName(QStringLiteral("saveCryptoKeyButton"));
    buttons->addButton(m_printButton, QDialogButtonBox::ActionRole);
    buttons->addButton(m_saveButton, QDialogButtonBox::ActionRole);
    QPushButton* done = buttons->addButton(
        QMXKitLocalizedString(QStringLiteral("Done"), QStringLiteral("Button that closes the sheet.")),
        QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    column->addWidget(buttons);
    connect(done, &QPushButton::clicked, this, [this] { endSheet(platform::ModalResponseOK); });
    connect(
        m_backupButton, &QPushButton::clicked, this, &PrefsShowCryptoKeyViewController::clickedCreateNewBackupButton);
    connect(m_printButton, &QPushButton::clicked, this, &PrefsShowCryptoKeyViewController::clickedPrintKey);
    // The save starts as the button goes down, as a picker would open.
    connect(m_saveButton, &QPushButton::pressed, this, &PrefsShowCryptoKeyViewController::clickedSaveKey);
    // Measured after the fixed font is set: there a "W" is as wide as any other Latin letter or
    // digit, so the width stands for 46 characters. Measured in the ordinary font it would come
    // out differently.
    m_keyField->setMinimumWidth(m_keyField->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 46);
}

// Returns a sheet that deletes itself, so a caller that keeps the pointer must expect it to go
// away once the user closes the sheet.
PrefsShowCryptoKeyViewController* PrefsShowCryptoKeyViewController::showEncryptionKey(
    QWidget* window, PrefsShowCryptoKeyEnvironment environment)
{
    auto* sheet = new PrefsShowCryptoKeyViewController(std::move(environment), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The null check comes first because beginSheet needs the window. When there is no window, or
    // beginSheet refuses, the sheet is cut loose from its parent and shown as a window of its own,
    // where the delete-on-close attribute frees it.
    if (!window || !sheet->beginSheet(window->window(), [sheet](platform::ModalResponse) { sheet->deleteLater(); })) {
        sheet->setParent(nullptr, Qt::Window);
        sheet->show();
    }
    return sheet;
}

void PrefsShowCryptoKeyViewController::showEvent(QShowEvent* event)
{
    platform::Sheet::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; skipping them keeps the screen view from being recorded again.
    if (!event->spontaneous())
        viewWillAppear();
}

// Runs at each show the program asks for, so a sheet shown again picks up a changed key or backup
// state. Without a key it empties the field, leaves the rest as it is and closes the sheet.
void PrefsShowCryptoKeyViewController::viewWillAppear()
{
    m_key = m_environment.currentKey ? m_environment.currentKey() : std::nullopt;
    if (!m_key) {
        m_keyField->clear();
        QMXLogWarn("Attempted to show encryption key, but we have no encryption key!");
        QPointer<PrefsShowCryptoKeyViewController> weak = this;
        // Closing is put off to the next turn of the main queue because this runs inside the show
        // event, before showing has finished. The weak pointer covers a sheet deleted in between.
        platform::DispatchQueue::main().async([weak] {
            if (weak)
                weak->dismiss();
        });
        return;
    }
    const bool inCloudKit = m_environment.keyIsInCloudKit && m_environment.keyIsInCloudKit();
    const bool inDrive = m_environment.keyIsInDrive && m_environment.keyIsInDrive();
    setStatus(inCloudKit, inDrive);
    // Hidden only when both places hold a copy; with one of them still free, backupMenu has an
    // entry to offer.
    m_backupButton->setVisible(!(inCloudKit && inDrive));
    m_keyField->setText(m_key->userString());
    m_qrCodeView->setImage(m_key->urlQRCode());
    if (m_environment.recordScreenView)
        m_environment.recordScreenView(QStringLiteral("settings_sync_encryptionKey"));
}

// One copy in either place is enough for the reassuring text, while each badge follows its own
// place. With a copy in Drive alone, the text says backed up and only the Google badge shows.
void PrefsShowCryptoKeyViewController::setStatus(bool inCloudKit, bool inDrive)
{
    const QString comment = QStringLiteral("Description of status of encryption key backup.");
    // The bold lengths below count characters of the English sentences, so in other languages the
    // text is shown without bold rather than cut at an arbitrary place.
    const bool english = QLocale().language() == QLocale::English;
    QString text;
    int boldLength = 0;
    QString colour;
    if (inCloudKit || inDrive) {
        text = QMXKitLocalizedString(QStringLiteral("Your encryption key is safely backed up. Use your key to unlock "
                                                    "your encrypted journals on other devices."),
            comment);
        // The length of "Your encryption key is safely backed up." with its full stop; rewording
        // that sentence means counting again.
        boldLength = 40;
    } else {
        text = QMXKitLocalizedString(
            QStringLiteral("Not backed up. To make sure you don’t lose your encryption key, we recommend you back it "
                           "up to your private Google Drive or online account."),
            comment);
        // The length of "Not backed up." with its full stop.
        boldLength = 14;
        colour = QStringLiteral("#d70015");
    }
    m_icloudBadge->setVisible(inCloudKit);
    m_googleBadge->setVisible(inDrive);
    // The text is cut before it is escaped, since escaping can lengthen it and would shift the
    // bold boundary. The two-argument arg fills both places in one pass, so a percent sign in the
    // text is not taken for a place.
    QString html = english
        ? QStringLiteral("<b>%1</b>%2").arg(text.left(boldLength).toHtmlEscaped(), text.mid(boldLength).toHtmlEscaped())
        : text.toHtmlEscaped();
    if (!colour.isEmpty())
        html = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, html);
    m_status->setText(html);
    // The plain text goes here so that a screen reader is not given the HTML tags.
    m_status->setAccessibleName(text);
}

// Builds a new menu each time and reads the backup state then, so a place that has gained a copy
// since the last click is left out. The menu deletes itself when it closes, so it must not be
// kept.
QMenu* PrefsShowCryptoKeyViewController::backupMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!(m_environment.keyIsInCloudKit && m_environment.keyIsInCloudKit()))
        menu->addAction(QMXKitLocalizedString(QStringLiteral("Backup to Online Account"),
                            QStringLiteral("Title of menu option to back up an encryption key to the online account")),
            this, &PrefsShowCryptoKeyViewController::backupToIcloud);
    if (!(m_environment.keyIsInDrive && m_environment.keyIsInDrive()))
        menu->addAction(QMXKitLocalizedString(QStringLiteral("Backup to Google Drive"),
                            QStringLiteral("Title of menu option to backup an encryption key to Google Drive")),
            this, &PrefsShowCryptoKeyViewController::uploadKeyToGoogleDrive);
    return menu;
}

void PrefsShowCryptoKeyViewController::clickedCreateNewBackupButton()
{
    QMenu* menu = backupMenu();
    // popup returns at once, which is why the menu has to live on the heap. It opens at the
    // button's lower left corner.
    menu->popup(m_backupButton->mapToGlobal(QPoint(0, m_backupButton->height())));
}

void PrefsShowCryptoKeyViewController::backupToIcloud()
{
    const std::optional<bool> saved
        = m_environment.userHasSavedKeyToCloudKit ? m_environment.userHasSavedKeyToCloudKit() : std::nullopt;
    // Stops both when there is no user to mark afterwards and when the user is already marked as
    // having saved the key.
    if (!saved || *saved)
        return;
    QMSyncLogInfo("Saving master key to CloudKit");
    const std::optional<UserMasterKey> key = m_environment.currentKey ? m_environment.currentKey() : std::nullopt;
    if (!key || !m_environment.saveKeyToCloudKit)
        return;
    QPointer<PrefsShowCryptoKeyViewController> weak = this;
    // The completion gets its own copy of the functions, so the user is still marked when the
    // sheet was closed during the save.
    PrefsShowCryptoKeyEnvironment environment = m_environment;
    m_environment.saveKeyToCloudKit(*key, [weak, environment](std::optional<QMError> error) {
        // This error means that the record already exists on the server, so it is treated as a
        // success: the user is marked and the notification posted, just as after a fresh save.
        if (error && error->domain() == platform::CloudErrorDomain
            && error->code() == platform::CloudErrorServerRecordChanged) {
            QMSyncLogInfo("Master key already exists in CloudKit");
        } else if (error) {
            QMSyncLogWarn("Unable to save master key to CloudKit: %@", error->description());
            // The alert moves to the main queue because widgets may only be used on the main
            // thread. If the sheet is gone by then, the weak pointer gives the alert a null
            // parent.
            platform::DispatchQueue::main().async([weak] {
                platform::Alert alert(weak);
                alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Unable to save key to your online account"),
                    QStringLiteral("Alert title for online account key error")));
                alert.setInformativeText(
                    QMXKitLocalizedString(QStringLiteral("Ensure you are signed into your online account in Settings"),
                        QStringLiteral("Alert informative text for online account key error")));
                alert.runModal();
            });
            return;
        } else {
            QMSyncLogInfo("Saved master key to CloudKit");
        }
        // Marking touches the main context, so it runs on the main queue too. The flag is set
        // before the notification, so that observers reading it see the new value.
        platform::DispatchQueue::main().async([environment] {
            if (environment.markUserHasSavedKeyToCloudKit)
                environment.markUserHasSavedKeyToCloudKit();
            platform::NotificationCenter::defaultCenter().post(QMNotificationName::userKeyWasSavedToCloudKit);
        });
    });
}

void PrefsShowCryptoKeyViewController::uploadKeyToGoogleDrive()
{
    // A widget has a window handle only once it has a native window of its own, so a sheet that
    // was never shown starts no upload.
    if (!windowHandle() || !m_environment.uploadKeyToGoogleDrive)
        return;
    QPointer<PrefsShowCryptoKeyViewController> weak = this;
    m_environment.uploadKeyToGoogleDrive([weak](QMStatus status) {
        // Success is silent here: nothing is marked or posted, unlike the online account's path.
        if (status)
            return;
        QMLogError("Error uploading key: %@", status.error().description());
        platform::DispatchQueue::main().async([weak] {
            platform::Alert alert(weak);
            alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Unable to save key to Google Drive"),
                QStringLiteral("Alert title for google drive key error")));
            alert.setInformativeText(QMXKitLocalizedString(QStringLiteral("Please try again"),
                QStringLiteral("Alert informative text for google drive key error")));
            alert.runModal();
        });
    });
}

// Gives none without a key, without the kit's HTML or when nothing was written. The PDF is made
// wholly in memory, so a failure leaves no partial file behind.
std::optional<QByteArray> PrefsShowCryptoKeyViewController::recoveryKitPDF()
{
    const std::optional<UserMasterKey> key = m_environment.currentKey ? m_environment.currentKey() : std::nullopt;
    if (!key || !m_environment.recoveryKitHTML)
        return std::nullopt;
    const std::optional<QString> page = m_environment.recoveryKitHTML(*key);
    if (!page)
        return std::nullopt;
    QTextDocument document;
    document.setHtml(*page);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before bytes is looked at, so nothing is still
        // writing into the buffer when its content is checked and returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("QuillmarkKey"));
        writer.setCreator(QStringLiteral("Quillmark"));
        renderDocument(document, writer);
    }
    if (bytes.isEmpty()) {
        QMXLogWarn("Unable to export crypto key: no PDF was written");
        return std::nullopt;
    }
    return bytes;
}

// Returns the path of the written file, or none if any step fails. The file object closes at the
// return, which flushes the content before a caller can open the path.
std::optional<QString> PrefsShowCryptoKeyViewController::writeRecoveryKit()
{
    const std::optional<QByteArray> pdf = recoveryKitPDF();
    if (!pdf)
        return std::nullopt;
    const QMResult<QUrl> folder = tempDirectoryURL();
    if (!folder) {
        QMXLogWarn("Unable to export crypto key: %@", folder.error().description());
        return std::nullopt;
    }
    const QString path = QDir(folder->toLocalFile()).filePath(QStringLiteral("QuillmarkKey.pdf"));
    QFile file(path);
    // write returns the number of bytes taken, or -1 on an error, so one comparison with the size
    // catches both a failed and a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size()) {
        QMXLogWarn("Unable to export crypto key: %@", file.errorString());
        return std::nullopt;
    }
    // The kit holds the master key, so only the owner keeps access, matching the 0600 that
    // clickedSaveKey asks for on the user's copy.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Fetches the HTML before any dialog appears, so without a key or a kit the click does nothing
// visible. The document itself is laid out only once the user accepts, when the printer is chosen.
void PrefsShowCryptoKeyViewController::clickedPrintKey()
{
    m_exportMode = ExportMode::print;
    const std::optional<UserMasterKey> key = m_environment.currentKey ? m_environment.currentKey() : std::nullopt;
    const std::optional<QString> page
        = key && m_environment.recoveryKitHTML ? m_environment.recoveryKitHTML(*key) : std::nullopt;
    if (!page)
        return;
    // QPrinter is no QObject and cannot be given a parent, so the finished handler is what deletes
    // it, whether the user prints or cancels.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [printer](int) { delete printer; });
    // The HTML is captured by value because open returns at once and this method's locals are gone
    // by the time the user answers.
    connect(dialog, qOverload<>(&QDialog::accepted), this, [printer, html = *page] {
        QTextDocument document;
        document.setHtml(html);
        renderDocument(document, *printer);
    });
    dialog->open();
}

void PrefsShowCryptoKeyViewController::clickedSaveKey()
{
    m_exportMode = ExportMode::share;
    // The kit is written to the temporary folder before the dialog opens, so the key and the PDF
    // are settled by then; choosing a place only copies the finished file.
    const std::optional<QString> path = writeRecoveryKit();
    if (!path)
        return;
    auto* dialog = new QFileDialog(this,
        QMXKitLocalizedString(
            QStringLiteral("Save Recovery Kit"), QStringLiteral("Title of the dialog that saves the recovery kit.")));
    dialog->setObjectName(QStringLiteral("saveRecoveryKitDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setMimeTypeFilters({ QStringLiteral("application/pdf") });
    dialog->selectFile(QStringLiteral("QuillmarkKey.pdf"));
    // The path is captured by value, since the choice arrives after this method has returned.
    platform::onFileChosen(dialog, this, [source = *path](const QString& destination) {
        // An earlier kit there is replaced only by a complete one.
        if (const QMStatus saved = platform::AtomicFile::copy(source, destination, 0600); !saved)
            QMXLogWarn("Unable to save the recovery kit to %@: %@", destination, saved.error().description());
    });
    m_saveDialog = dialog;
    dialog->open();
}

// A sheet attached to a window has to be ended through endSheet, which also reports the response;
// one shown as its own window by showEncryptionKey is simply closed.
void PrefsShowCryptoKeyViewController::dismiss()
{
    if (isSheetOpen())
        endSheet(platform::ModalResponseCancel);
    else
        close();
}
