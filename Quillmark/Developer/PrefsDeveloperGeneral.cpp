// The developer pane's "General" tab: developer switches, video settings and maintenance actions.
#include "Quillmark/Developer/PrefsDeveloperGeneral.h"

#include "Quillmark/Developer/DeveloperRows.h"

#include "Quillmark/Developer/QMXDeveloperSyncStatusViewController.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Controls/QMSharedControls.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/GoogleDrive/QMGoogleDriveKeyManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"
#include "core/sync/WebClient/QMUserKeyLocation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a column of developer controls over two sources: the shared preferences, and a
// PrefsDeveloperEnvironment, a set of replaceable functions that do the outside work. Switches and
// pickers write a change to the preferences straight away, and observers on those preferences call
// refreshFromPreferences, which reads the values into the controls again. Buttons call an
// environment function if it is set, and the two red ones ask through an alert first. Titles
// double as object names, which is how buttonTitled finds a button.
QPushButton* button(const QString& title, QWidget* parent)
{
    auto* made = new QPushButton(title, parent);
    made->setObjectName(title);
    made->setAutoDefault(false);
    return made;
}

// The red text of the two destructive buttons, readable in light and dark.
void makeDestructive(QPushButton* made)
{
    QPalette palette = made->palette();
    // Lightness runs from 0 to 255: a button face of 48 counts as dark and takes the paler red,
    // one of 240 takes the deeper red.
    const bool dark = palette.color(QPalette::Button).lightness() < 128;
    palette.setColor(QPalette::ButtonText, dark ? QColor(0xff, 0x6b, 0x60) : QColor(0xc0, 0x1c, 0x12));
    made->setPalette(palette);
}

} // namespace

// Fills in the functions for the running application. Those that need the data model or the
// network services look them up when called, not here, so they use whatever is current at the time
// of the press.
PrefsDeveloperEnvironment PrefsDeveloperEnvironment::application()
{
    PrefsDeveloperEnvironment environment;
    environment.runAlert = [](platform::Alert& alert) { return static_cast<int>(alert.runModal()); };
    // Gives a borrowed pointer, or null when there is no shared data model; deleteAllJournals
    // tests for that.
    environment.mainContext = []() -> platform::ManagedObjectContext* {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        return model ? &model->mainContext() : nullptr;
    };
    // The sign-in page opens in the user's browser, so there is always a
    // place to show it.
    environment.importKeyFromGoogleDrive
        = [] { return QMGoogleDriveKeyManager::shared().importKeyNow(QMGoogleDriveKeyManager::browserPresenter()); };
    environment.uploadKeyToGoogleDrive = [] {
        return QMGoogleDriveKeyManager::shared().uploadKeyIfNeededNow(QMGoogleDriveKeyManager::browserPresenter());
    };
    environment.removeDriveKeyLocation = []() -> QMStatus {
        // Missing services and a missing client end alike, as QMDeveloperNobodySignedInError, code
        // 1 in QMDeveloperErrorDomain.
        const std::shared_ptr<QMNetServices> services = QMNetServices::s();
        const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
        if (!client)
            return QMError::withDescription(
                QMDeveloperErrorDomain, QMDeveloperNobodySignedInError, QStringLiteral("Nobody is signed in."));
        const QMResult<QByteArray> reply
            = QMUpdateUserKeyLocation(*client, QMWebUser::UserKeyStorageLocation::drive, false);
        // The bytes of the reply are not used; the button needs just the error, or a default
        // QMStatus for success.
        if (!reply)
            return reply.error();
        return {};
    };
    environment.openSyncStatusWindow = [] {
        // Each press opens another window; it goes when it is closed.
        QMXDeveloperSyncStatusViewController* controller = QMXDeveloperSyncStatusViewController::createFromStoryboard();
        auto* window = new platform::Window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Developer Sync Status"));
        // Ties the controller's life to the window: WA_DeleteOnClose destroys the window on
        // closing, and its QObject children go with it.
        controller->setParent(window);
        window->setContentViewController(controller);
        window->resize(controller->view()->size());
        window->show();
        window->raise();
        window->activateWindow();
    };
    environment.deleteEncryptionKeys = [] {
        CryptoKeyManagerObjC::deleteAllKeys();
        UserMasterKey::deleteAllKeys();
    };
    environment.clearPhotoStorage = [] {
        const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        if (!model)
            return;
        // The purge may finish after this function has returned, so the completion captures the
        // shared_ptr and keeps the object alive until the completion itself is released.
        auto wallE = std::make_shared<QMWallE>(model);
        wallE->purgeFullResolutionMediaKnownPresentOnServer([wallE](std::optional<QMError> error) {
            if (error)
                QMXLogWarn("DEV: Error purging media storage: %@", error->description());
            else
                QMXLogInfo("DEV: Finished purging media storage");
        });
    };
    environment.showLogin = [](bool upgrade) {
        QMXLoginWindowController::showLogin(upgrade ? QMXLoginWindowController::Variant::upgradeToSignInWithApple
                                                    : QMXLoginWindowController::Variant::defaultVariant);
    };
    environment.deleteAuthToken = [] {
        // The outcome is not reported: a developer checks the keychain.
        (void)QMWebAuthTokenKeychain::deleteSavedTokens(QMNetServices::keychainService(), QMKeychain::accessGroup());
    };
    return environment;
}

// Keeps its own copy of the environment. The handlers test a function before calling it, because
// an empty std::function throws std::bad_function_call; a button whose function is unset does
// nothing.
LoginDebuggingRow::LoginDebuggingRow(PrefsDeveloperEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Login Debugging"), this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    m_showLogin = button(QStringLiteral("Show Login Window"), this);
    m_showUpgrade = button(QStringLiteral("Show Upgrade To SIWA"), this);
    m_deleteToken = button(QStringLiteral("Delete auth token from keychain"), this);
    for (QPushButton* made : { m_showLogin, m_showUpgrade, m_deleteToken })
        layout->addWidget(made, 0, Qt::AlignLeft);
    connect(m_showLogin, &QPushButton::clicked, this, [this] {
        if (m_environment.showLogin)
            m_environment.showLogin(false);
    });
    connect(m_showUpgrade, &QPushButton::clicked, this, [this] {
        if (m_environment.showLogin)
            m_environment.showLogin(true);
    });
    connect(m_deleteToken, &QPushButton::clicked, this, [this] {
        if (m_environment.deleteAuthToken)
            m_environment.deleteAuthToken();
    });
}

// The number is stored and the text is shown: the row for 5 minutes stores 300. The entry -1
// stands for no limit, so it must not be compared as if it were a length.
QList<QPair<qint64, QString>> PrefsDeveloperGeneral::videoLengthOptions()
{
    return {
        { 30, QStringLiteral("30 Seconds") },
        { 60, QStringLiteral("1 Minute") },
        { 120, QStringLiteral("2 Minutes") },
        { 180, QStringLiteral("3 Minutes") },
        { 300, QStringLiteral("5 Minutes") },
        { 600, QStringLiteral("10 Minutes") },
        { 1200, QStringLiteral("20 Minutes") },
        { -1, QStringLiteral("No Limit") },
    };
}

// Each string is both the text in the picker and the value written to the preferences. If a
// spelling changes here, a value saved under the old one no longer matches a row.
QStringList PrefsDeveloperGeneral::videoQualityOptions()
{
    // The names the video export reads (QMVideoExportPresets), best first.
    return { QStringLiteral("HEVCHighestQuality"), QStringLiteral("HighestQuality"), QStringLiteral("MediumQuality"),
        QStringLiteral("LowQuality"), QStringLiteral("HEVC3840x2160"), QStringLiteral("HEVC1920x1080"),
        QStringLiteral("3840x2160"), QStringLiteral("1920x1080"), QStringLiteral("1280x720"), QStringLiteral("960x540"),
        QStringLiteral("640x480") };
}

PrefsDeveloperGeneral::PrefsDeveloperGeneral(PrefsDeveloperEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("PrefsDeveloperGeneral"));
    // The limit follows the font: with an average character 7 pixels wide, the pane stops at 448.
    setMaximumWidth(fontMetrics().averageCharWidth() * 64);
    // The lambdas below refer to the shared preferences object itself, not to this local name, so
    // they stay usable after the constructor returns for as long as that object lives.
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    auto* layout = new QVBoxLayout(this);

    // The last argument names the property to observe. It must match the one the two lambdas read
    // and write, or changes made elsewhere would not reach this box.
    addSwitch(
        layout, QStringLiteral("Show Audio"), [&prefs] { return prefs.dev_showAudio(); },
        [&prefs](bool on) { prefs.setDev_showAudio(on); }, QStringLiteral("dev_showAudio"));
    addSwitch(
        layout, QStringLiteral("Show Sync Logging"), [&prefs] { return prefs.dev_shouldShowSyncLogging(); },
        [&prefs](bool on) { prefs.setDev_shouldShowSyncLogging(on); }, QStringLiteral("dev_shouldShowSyncLogging"));

    addDriveKeyButtons(layout);
    layout->addWidget(QMXDeveloperDivider(this));
    addSyncStatusButton(layout);
    layout->addWidget(QMXDeveloperDivider(this));
    addDeletionButtons(layout);
    layout->addWidget(QMXDeveloperDivider(this));
    addClearPhotosButton(layout);
    layout->addWidget(QMXDeveloperDivider(this));

    addSwitch(
        layout, QStringLiteral("Force Editor to use Markdown Storage"),
        [&prefs] { return prefs.dev_forceEditorToUseMarkdown(); },
        [&prefs](bool on) { prefs.setDev_forceEditorToUseMarkdown(on); },
        QStringLiteral("dev_forceEditorToUseMarkdown"));
    layout->addWidget(QMXDeveloperDivider(this));
    addVideoPickers(layout);

    layout->addWidget(new LoginDebuggingRow(m_environment, this));
    layout->addWidget(QMXDeveloperDivider(this));
    addSwitch(
        layout, QStringLiteral("Simulate slow migration at launch"),
        [&prefs] { return prefs.dev_simulateSlowMigrations(); },
        [&prefs](bool on) { prefs.setDev_simulateSlowMigrations(on); }, QStringLiteral("dev_simulateSlowMigrations"));
    addSwitch(
        layout, QStringLiteral("Should log events"), [&prefs] { return prefs.shouldLogEvents(); },
        [&prefs](bool on) { prefs.setShouldLogEvents(on); }, QStringLiteral("shouldLogEvents"));
    layout->addStretch(1);

    observeVideoPreferences();
    // addSwitch has already set the boxes, but a combo box that was just filled stands on its
    // first row. Without this call the length picker would show 30 seconds, whatever is stored,
    // until an observed preference changed.
    refreshFromPreferences();
}

// The actions run on a worker, so each closure holds its own copy of the function and does not
// reach into this widget. An unset function gives a default QMStatus, the value that
// removeDriveKeyLocation returns on success.
void PrefsDeveloperGeneral::addDriveKeyButtons(QVBoxLayout* layout)
{
    const auto reportingButton = [this, layout](const QString& title, std::function<QMStatus()> action) {
        auto* label = new QLabel(title);
        auto* made
            = new QMErrorReportingQuillmarkButton([action] { return action ? action() : QMStatus {}; }, label, this);
        made->setObjectName(title);
        // The title sits in a separate label, not in the button's text, so accessibility tools are
        // given it here.
        made->setAccessibleName(title);
        layout->addWidget(made, 0, Qt::AlignLeft);
    };
    reportingButton(QStringLiteral("Import Encryption Key from Google Drive"), m_environment.importKeyFromGoogleDrive);
    reportingButton(QStringLiteral("Upload Encryption Key to Google Drive"), m_environment.uploadKeyToGoogleDrive);
    reportingButton(
        QStringLiteral("Remove system knowledge of key in Google Drive"), m_environment.removeDriveKeyLocation);
}

void PrefsDeveloperGeneral::addSyncStatusButton(QVBoxLayout* layout)
{
    QPushButton* syncStatus = button(QStringLiteral("Developer Sync Status"), this);
    connect(syncStatus, &QPushButton::clicked, this, [this] {
        if (m_environment.openSyncStatusWindow)
            m_environment.openSyncStatusWindow();
    });
    layout->addWidget(syncStatus, 0, Qt::AlignLeft);
}

void PrefsDeveloperGeneral::addDeletionButtons(QVBoxLayout* layout)
{
    auto* dangerRow = new QHBoxLayout;
    QPushButton* deleteJournals = button(QStringLiteral("Delete All Journals"), this);
    QPushButton* deleteKeys = button(QStringLiteral("Delete Encryption Keys"), this);
    makeDestructive(deleteJournals);
    makeDestructive(deleteKeys);
    // The clicks go to the member functions, not straight to the environment, because those ask
    // for confirmation first.
    connect(deleteJournals, &QPushButton::clicked, this, &PrefsDeveloperGeneral::deleteAllJournals);
    connect(deleteKeys, &QPushButton::clicked, this, &PrefsDeveloperGeneral::deleteEncryptionKeys);
    dangerRow->addStretch();
    dangerRow->addWidget(deleteJournals);
    dangerRow->addWidget(deleteKeys);
    dangerRow->addStretch();
    layout->addLayout(dangerRow);
}

void PrefsDeveloperGeneral::addClearPhotosButton(QVBoxLayout* layout)
{
    QPushButton* clearPhotos = button(QStringLiteral("Clear Photo Storage"), this);
    connect(clearPhotos, &QPushButton::clicked, this, [this] {
        if (m_environment.clearPhotoStorage)
            m_environment.clearPhotoStorage();
    });
    layout->addWidget(clearPhotos, 0, Qt::AlignLeft);
}

void PrefsDeveloperGeneral::addVideoPickers(QVBoxLayout* layout)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    auto* pickers = new QFormLayout;
    m_videoQuality = new QComboBox(this);
    m_videoQuality->setObjectName(QStringLiteral("Video Quality"));
    m_videoQuality->setAccessibleName(QStringLiteral("Video Quality"));
    for (const QString& name : videoQualityOptions())
        m_videoQuality->addItem(name, name);
    m_videoLength = new QComboBox(this);
    m_videoLength->setObjectName(QStringLiteral("Video Length Limit"));
    m_videoLength->setAccessibleName(QStringLiteral("Video Length Limit"));
    // The seconds go in as 64-bit item data and the handler below reads them back with toLongLong:
    // choosing row 4 writes 300.
    for (const auto& [seconds, text] : videoLengthOptions())
        m_videoLength->addItem(text, seconds);
    pickers->addRow(QStringLiteral("Video Quality:"), m_videoQuality);
    pickers->addRow(QStringLiteral("Video Length Limit:"), m_videoLength);
    // The activated signal is sent when the user chooses a row, not when setCurrentIndex is
    // called. With currentIndexChanged, refreshFromPreferences would write back what it had just
    // read.
    connect(m_videoQuality, &QComboBox::activated, this,
        [this, &prefs](int index) { prefs.setVideoExportPreset(m_videoQuality->itemData(index).toString()); });
    connect(m_videoLength, &QComboBox::activated, this,
        [this, &prefs](int index) { prefs.setVideoMaxLengthSeconds(m_videoLength->itemData(index).toLongLong()); });
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addStretch();
    pickerRow->addLayout(pickers);
    pickerRow->addStretch();
    layout->addLayout(pickerRow);
}

// The pickers show what another window or process chose.
void PrefsDeveloperGeneral::observeVideoPreferences()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    for (const QString& key : { QStringLiteral("videoExportPreset"), QStringLiteral("videoMaxLengthSeconds") }) {
        // The observer holds a weak pointer, so a notice that arrives after the pane is destroyed
        // does nothing.
        QPointer<PrefsDeveloperGeneral> weakSelf = this;
        m_observers.push_back(prefs.addObserverForProperty(key, [weakSelf](QMPrefsAbstract*, const QString&) {
            if (weakSelf)
                weakSelf->refreshFromPreferences();
        }));
    }
}

PrefsDeveloperGeneral::~PrefsDeveloperGeneral() = default;

// Makes one check box whose state comes from read and whose changes go out through write. The
// title is also what switchTitled compares, so it must differ from the other switches' titles.
void PrefsDeveloperGeneral::addSwitch(QVBoxLayout* layout, const QString& title, std::function<bool()> read,
    std::function<void(bool)> write, const QString& key)
{
    auto* box = new QCheckBox(title, this);
    box->setObjectName(title);
    // Set before the signal is connected, so showing the stored value does not write it back.
    box->setChecked(read());
    // Written at once, then shown as the preference reads: a setting that
    // always reads off shows off again.
    connect(box, &QCheckBox::toggled, this, [this, box, read, write](bool on) {
        // The write must come before the read below. If the user ticks the box and read() still
        // returns false, the box goes back to unticked.
        write(on);
        // Without the blocker, that correction would emit toggled and enter this handler again
        // with a second write.
        const QSignalBlocker blocker(box);
        box->setChecked(read());
    });
    layout->addWidget(box);
    m_switches.push_back({ box, read });
    QPointer<PrefsDeveloperGeneral> weakSelf = this;
    // A change to this one key refreshes every switch and both pickers, not just this box.
    m_observers.push_back(
        QMXPrefs::sharedPrefs().addObserverForProperty(key, [weakSelf](QMPrefsAbstract*, const QString&) {
            if (weakSelf)
                weakSelf->refreshFromPreferences();
        }));
}

// Moves values from the preferences into the controls, not the other way. It runs at the end of
// construction and from the observers, and passes over controls that no longer exist.
void PrefsDeveloperGeneral::refreshFromPreferences()
{
    for (const Switch& made : m_switches) {
        if (!made.box)
            continue;
        // A box whose state changes here would emit toggled and write to the preferences, so its
        // signals are held until the end of this pass.
        const QSignalBlocker blocker(made.box);
        made.box->setChecked(made.read());
    }
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // A value of no option selects none.
    if (m_videoQuality)
        m_videoQuality->setCurrentIndex(m_videoQuality->findData(prefs.videoExportPreset()));
    // A stored 300 gives row 4, while 45 gives -1 and a blank picker. The cast gives the value the
    // same 64-bit type as the items' data.
    if (m_videoLength)
        m_videoLength->setCurrentIndex(m_videoLength->findData(static_cast<qlonglong>(prefs.videoMaxLengthSeconds())));
}

QCheckBox* PrefsDeveloperGeneral::switchTitled(const QString& title) const
{
    // The comparison is exact, case included, and the first match in the order of adding wins.
    for (const Switch& made : m_switches)
        if (made.box && made.box->text() == title)
            return made.box;
    return nullptr;
}

QPushButton* PrefsDeveloperGeneral::buttonTitled(const QString& title) const
{
    // The search goes by object name through the whole tree below the pane, so the buttons inside
    // LoginDebuggingRow are found too. The result is null when none has that name.
    return findChild<QPushButton*>(title);
}

void PrefsDeveloperGeneral::deleteAllJournals()
{
    platform::Alert alert(window());
    alert.setMessageText(QStringLiteral("Delete all journals?"));
    alert.setInformativeText(
        QStringLiteral("If you are not signed out, this deletion will be synced across all your devices."));
    // The order of the buttons carries meaning: the first one added answers with
    // AlertFirstButtonReturn, which the check below takes as consent. With Cancel added first,
    // Cancel would delete.
    alert.addButton(QStringLiteral("Delete All Journals"));
    alert.addButton(QStringLiteral("Cancel"));
    // Without a runAlert function nobody can be asked, and that counts as a refusal.
    if (!m_environment.runAlert || m_environment.runAlert(alert) != platform::AlertFirstButtonReturn)
        return;
    platform::ManagedObjectContext* context = m_environment.mainContext ? m_environment.mainContext() : nullptr;
    if (!context)
        return;
    QMXLogInfo("Developer is deleting all journals");
    // The journals are deleted in the context one after another, and a single save follows for
    // them together.
    for (QMJournal* journal : QMJournal::allJournalsInContext(*context))
        context->deleteObject(journal);
    if (const QMStatus saved = context->save(); !saved.ok())
        QMXLogWarn("Error while deleting all journals: %@", saved.error().description());
}

void PrefsDeveloperGeneral::deleteEncryptionKeys()
{
    platform::Alert alert(window());
    alert.setMessageText(QStringLiteral("Delete all encryption keys?"));
    alert.setInformativeText(QStringLiteral("Make sure you have these keys saved somewhere before deleting them"));
    alert.addButton(QStringLiteral("Delete Keys"));
    alert.addButton(QStringLiteral("Cancel"));
    // As in deleteAllJournals, an answer other than the first button, or a missing runAlert,
    // leaves the keys alone.
    if (!m_environment.runAlert || m_environment.runAlert(alert) != platform::AlertFirstButtonReturn)
        return;
    if (m_environment.deleteEncryptionKeys)
        m_environment.deleteEncryptionKeys();
}
