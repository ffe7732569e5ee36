// The advanced sync settings sheet: where the master key is kept and whether sync is off, both
// synced settings.
#include "QMXKit/Account/QMXSyncAdvancedSettingsViewController.h"

#include "QMXKit/Account/QMXEncryptionKeyScreens.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMSyncAdvancedSettingsStrings.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMUserKeyLocation.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/text/TextValues.h"
#include "platform/ui/Alert.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Puts up a settings sheet whose reach to the outside goes through a table of replaceable
// functions, filled here with the app's real ones. The widgets keep no setting of their own:
// handlers write through the table, and the labels, tick and key buttons are then read back from
// it. That same reading back happens on show, on window activation and, for the tick and key
// buttons, when the key status changes. Steps that weaken protection pass through a warning first,
// whose answer comes later by callback, so these callbacks hold a weak pointer to the sheet.
// Removing the key from iCloud runs apart from the sheet and can finish after it is gone.
QMXSyncAdvancedSettingsEnvironment QMXSyncAdvancedSettingsEnvironment::shared()
{
    QMXSyncAdvancedSettingsEnvironment environment;
    environment.userHasOptedOutOfSync = [] { return QMSyncSettings::sharedUserHasOptedOutOfSync(); };
    environment.setUserHasOptedOutOfSync = [](bool value) {
        QMSyncSettings::access([value](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(value); });
    };
    environment.onlyStoreMasterKeyLocally = [] { return QMSyncSettings::sharedOnlyStoreMasterKeyLocally(); };
    environment.setOnlyStoreMasterKeyLocally = [](bool value) {
        QMSyncSettings::access(
            [value](QMSyncSettings& settings) { settings.setOnlyStoreMasterKeyLocallyValue(value); });
    };
    // The state is asked for at each call and not captured here, so a sheet that stays open can
    // pick up a change when its labels are next refreshed.
    environment.masterKeyInCloudKit = [] { return QMSyncAdvancedSettingsStrings::currentState().masterKeyInCloudKit; };
    environment.masterKeyInDrive = [] { return QMSyncAdvancedSettingsStrings::currentState().masterKeyInDrive; };
    environment.currentMasterKey = [] { return UserMasterKey::keyForCurrentUser(); };
    environment.updateUserNow = [] {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        // Without net services, or without a refresher, this does nothing. The shared pointer
        // keeps the refresher alive until the call returns.
        if (const std::shared_ptr<QMUserRefresher> refresher = services ? services->userRefresher() : nullptr)
            refresher->updateUser();
    };
    environment.deleteKeyFromCloudKit
        = [](const UserMasterKey& key, std::function<void(std::optional<QMError>)> completion) {
              key.deleteFromCloudKit(std::move(completion));
          };
    environment.forgetCloudKitCopy = [] {
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        // The local half comes first and needs no network. A missing model skips it, but the
        // server is still told below.
        if (model) {
            std::unique_ptr<QMManagedObjectContext> context
                = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            // The context belongs to a private queue, so its objects may be touched only inside
            // this block. Waiting for the block is what makes the capture by reference sound,
            // since `context` is a local that must outlive it.
            context->performAndWait([&] {
                // With no current user there is no flag to clear, and the save below simply runs
                // without that change.
                if (QMUser* user = QMUser::currentUserInContext(*context))
                    user->setHasSavedMasterKeyToCloudKitValue(false);
                saveIfPossible(*context);
            });
        }
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
        // Without a client the server is not told, but the local flag has been cleared by then.
        // Otherwise the request goes to a background queue, because this function is called on the
        // main thread, and the lambda's own copy of the pointer keeps the client alive there.
        if (!client)
            return;
        // The answer is not examined: the local flag is what this device goes by.
        platform::DispatchQueue::global().async(
            [client] { (void)QMUpdateUserKeyLocation(*client, QMWebUser::UserKeyStorageLocation::cloudKit, false); });
    };
    environment.showEncryptionKey = [](QWidget* window) { QMXShowEncryptionKey(window); };
    environment.showEncryptionKeyImportPrompt = [] { QMXShowEncryptionKeyImportPrompt(); };
    environment.runSheetAlert
        = [](platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)> completion) {
              alert.beginSheetModal(window, std::move(completion));
          };
    return environment;
}

// Builds the widgets, then the layout, then the connections, and fills in the texts last. The
// environment is taken by value and moved in, so the sheet keeps its own set of functions for its
// whole life.
QMXSyncAdvancedSettingsViewController::QMXSyncAdvancedSettingsViewController(
    QMXSyncAdvancedSettingsEnvironment environment, QWidget* parent)
    : platform::Sheet(parent)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("syncAdvancedSettingsSheet"));
    setWindowTitle(QMXKitLocalizedString(
        QStringLiteral("Advanced Sync Settings"), QStringLiteral("Title of the advanced sync settings sheet.")));
    const int em = fontMetrics().height();
    // Rich text is set explicitly because labelHTML() supplies the content as markup; shown as
    // plain text, the tags would be visible.
    const auto label = [this] {
        auto* field = new QLabel(this);
        field->setWordWrap(true);
        field->setTextFormat(Qt::RichText);
        return field;
    };
    m_keySharingHeader = label();
    m_keySharingHeader->setObjectName(QStringLiteral("keySharingHeader"));
    QFont heading = m_keySharingHeader->font();
    heading.setBold(true);
    m_keySharingHeader->setFont(heading);
    m_keySavingToggle
        = new QCheckBox(QMXKitLocalizedString(QStringLiteral("Also save my encryption key in my online account"),
                            QStringLiteral("Check box of the advanced sync settings.")),
            this);
    m_keySavingToggle->setObjectName(QStringLiteral("keySavingToggle"));
    m_keySharingDescription = label();
    m_keySharingDescription->setObjectName(QStringLiteral("keySharingDescription"));
    m_viewKeyButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("View Encryption Key…"),
                                          QStringLiteral("Button that shows the encryption key.")),
        this);
    m_viewKeyButton->setObjectName(QStringLiteral("viewEncryptionKeyButton"));
    m_enterKeyButton = new QPushButton(QMXKitLocalizedString(QStringLiteral("Enter Encryption Key…"),
                                           QStringLiteral("Button that opens the encryption key import window.")),
        this);
    m_enterKeyButton->setObjectName(QStringLiteral("enterEncryptionKeyButton"));
    m_disableSyncHeader = label();
    m_disableSyncHeader->setObjectName(QStringLiteral("disableSyncHeader"));
    m_disableSyncHeader->setFont(heading);
    // Made without a title, because the title depends on whether sync is off; updateLabels()
    // supplies it before the constructor ends.
    m_disableSyncButton = new QPushButton(this);
    m_disableSyncButton->setObjectName(QStringLiteral("disableSyncButton"));
    m_disableSyncDescription = label();
    m_disableSyncDescription->setObjectName(QStringLiteral("disableSyncDescription"));
    // The footers can contain links. With this setting the label opens a clicked link itself, so
    // no linkActivated handler is connected, and the interaction flags let the text be selected
    // and its links be reached by keyboard.
    m_disableSyncDescription->setOpenExternalLinks(true);
    m_disableSyncDescription->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_keySharingDescription->setOpenExternalLinks(true);
    m_keySharingDescription->setTextInteractionFlags(Qt::TextBrowserInteraction);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(em / 2);
    column->addWidget(m_keySharingHeader);
    column->addWidget(m_keySavingToggle);
    column->addWidget(m_keySharingDescription);
    auto* keyButtons = new QHBoxLayout;
    keyButtons->addWidget(m_viewKeyButton);
    keyButtons->addWidget(m_enterKeyButton);
    keyButtons->addStretch();
    column->addLayout(keyButtons);
    column->addSpacing(em);
    column->addWidget(m_disableSyncHeader);
    column->addWidget(m_disableSyncButton, 0, Qt::AlignLeft);
    column->addWidget(m_disableSyncDescription);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(
        QMXKitLocalizedString(QStringLiteral("Done"), QStringLiteral("Button that closes the sheet.")),
        QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    column->addWidget(buttons);
    // Word-wrapped labels can shrink to a narrow, tall column, so the two long texts get a least
    // width. With a font height of 16 that is 16 * 26 = 416 pixels.
    for (QLabel* text : { m_keySharingDescription, m_disableSyncDescription })
        text->setMinimumWidth(em * 26);

    // The connection is to clicked and not to toggled: clicked is sent for the user's action but
    // not for setChecked(). The refresh methods can therefore set the tick without storing a
    // setting or raising the warning.
    connect(m_keySavingToggle, &QCheckBox::clicked, this,
        &QMXSyncAdvancedSettingsViewController::toggledAutomaticallySaveKeyCheckbox);
    connect(
        m_disableSyncButton, &QPushButton::clicked, this, &QMXSyncAdvancedSettingsViewController::clickedDisableSync);
    connect(
        m_viewKeyButton, &QPushButton::clicked, this, &QMXSyncAdvancedSettingsViewController::clickedViewEncryptionKey);
    connect(m_enterKeyButton, &QPushButton::clicked, this,
        &QMXSyncAdvancedSettingsViewController::clickedEnterEncryptionKey);
    connect(done, &QPushButton::clicked, this, &QMXSyncAdvancedSettingsViewController::clickedDone);

    // The notification is delivered through the main queue, so a block already queued may run
    // after the sheet is destroyed. The weak pointer is null by then and the block does nothing.
    QPointer<QMXSyncAdvancedSettingsViewController> weak = this;
    m_keyStatusObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMNotificationName::encryptionKeyStatusDidChangeNotification, nullptr,
        platform::DispatchQueue::main().executor(), [weak](const platform::Notification&) {
            if (weak)
                weak->updateButtons();
        });
    updateLabels();
    updateButtons();
}

// Walks the text one attribute run at a time and wraps each in up to three tags, from the inside
// out: colour, bold, link. A bold link becomes an anchor around a bold element around the escaped
// text. Empty text gives an empty string.
QString QMXSyncAdvancedSettingsViewController::labelHTML(const platform::AttributedString& text)
{
    QString html;
    qsizetype index = 0;
    while (index < text.length()) {
        platform::TextRange range;
        const platform::TextAttributes& attributes = text.attributesAt(index, &range);
        // The attribute range is cut to the text's length. For a text of 10 characters with a run
        // at location 4 and length 3, `end` is 7, characters 4 to 6 are taken, and the next round
        // starts at 7.
        const qsizetype end = std::min(text.length(), range.location + range.length);
        // Escaping has to come before the line breaks are put in; the other way round, the break
        // tags would be escaped too and show up as text.
        QString run
            = text.string().mid(index, end - index).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // An absent attribute gives an invalid QVariant, which converts to nothing, so the run
        // keeps the label's own colour. Both values go into one arg() call, so a percent marker in
        // the text itself, such as "%1", is not taken for a placeholder.
        if (const QVariant colour = attributes.value(platform::AttributeName::foregroundColor);
            colour.canConvert<QColor>())
            run = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.value<QColor>().name(), run);
        if (const QVariant font = attributes.value(platform::AttributeName::font);
            font.canConvert<QFont>() && font.value<QFont>().bold())
            run = QStringLiteral("<b>%1</b>").arg(run);
        // The editor's link attribute becomes a link the label opens.
        if (const QVariant link = attributes.value(QMTextAttributes::linkURL()); link.typeId() == QMetaType::QUrl)
            run = QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(link.toUrl().toString(QUrl::FullyEncoded).toHtmlEscaped(), run);
        html += run;
        // Moves on by at least one character, so an empty range cannot keep the loop at the same
        // place for good.
        index = std::max(end, index + 1);
    }
    return html;
}

// Takes all four values once into a single state, so the texts are made from the same snapshot and
// agree with each other. A function absent from the environment counts as false.
void QMXSyncAdvancedSettingsViewController::updateLabels()
{
    QMSyncAdvancedSettingsStrings::State state;
    state.userHasOptedOutOfSync = m_environment.userHasOptedOutOfSync && m_environment.userHasOptedOutOfSync();
    state.onlyStoreMasterKeyLocally
        = m_environment.onlyStoreMasterKeyLocally && m_environment.onlyStoreMasterKeyLocally();
    state.masterKeyInCloudKit = m_environment.masterKeyInCloudKit && m_environment.masterKeyInCloudKit();
    state.masterKeyInDrive = m_environment.masterKeyInDrive && m_environment.masterKeyInDrive();
    m_keySharingHeader->setText(labelHTML(QMSyncAdvancedSettingsStrings::keySharingHeader(state)));
    m_keySharingDescription->setText(labelHTML(QMSyncAdvancedSettingsStrings::keySharingFooterText(state)));
    m_disableSyncHeader->setText(labelHTML(QMSyncAdvancedSettingsStrings::syncHeaderText(state)));
    m_disableSyncButton->setText(QMSyncAdvancedSettingsStrings::syncButtonText(state));
    m_disableSyncDescription->setText(labelHTML(QMSyncAdvancedSettingsStrings::syncFooterAttributedText(state)));
    // The tick is the inverse of the stored value: "only on this device" true means unticked. With
    // the getter absent the value is false and the box is ticked.
    m_keySavingToggle->setChecked(!state.onlyStoreMasterKeyLocally);
}

// Shows one of the two key buttons at a time: View when there is a master key, Enter when there is
// none. The tick is set here as well, since the key status observer calls this method without
// updateLabels().
void QMXSyncAdvancedSettingsViewController::updateButtons()
{
    const bool hasKey = m_environment.currentMasterKey && m_environment.currentMasterKey().has_value();
    m_viewKeyButton->setVisible(hasKey);
    m_enterKeyButton->setVisible(!hasKey);
    m_keySavingToggle->setChecked(
        !(m_environment.onlyStoreMasterKeyLocally && m_environment.onlyStoreMasterKeyLocally()));
}

// The sheet may be shown long after it was built, or shown again, so the values read in the
// constructor can be out of date.
void QMXSyncAdvancedSettingsViewController::showEvent(QShowEvent* event)
{
    platform::Sheet::showEvent(event);
    updateLabels();
    updateButtons();
}

bool QMXSyncAdvancedSettingsViewController::event(QEvent* event)
{
    // What another device changed shows when the user comes back.
    if (event->type() == QEvent::WindowActivate) {
        // Both refreshes only read settings and set widgets, so running them at every activation
        // stores nothing.
        updateLabels();
        updateButtons();
    }
    return platform::Sheet::event(event);
}

void QMXSyncAdvancedSettingsViewController::confirm(const QString& informative, std::function<void(bool)> answer)
{
    auto* alert = new platform::Alert(this);
    alert->setObjectName(QStringLiteral("syncAdvancedSettingsWarning"));
    alert->setMessageText(QMXKitLocalizedString(
        QStringLiteral("Warning"), QStringLiteral("Title of a warning in the advanced sync settings.")));
    alert->setInformativeText(informative);
    // This button has to be added first, because `finish` recognises consent by the first button's
    // return code. With the order swapped, Cancel would count as consent.
    alert->addButton(QMXKitLocalizedString(QStringLiteral("I understand"),
        QStringLiteral("Button that accepts a warning in the advanced sync settings.")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    const auto finish = [alert, answer](platform::ModalResponse response) {
        // The deletion is deferred to the event loop, since this code can be running inside a call
        // made by the alert itself.
        alert->deleteLater();
        answer(response == platform::AlertFirstButtonReturn);
    };
    // With nothing to show the alert, the question counts as cancelled, so protection is not
    // turned off without an answer.
    if (m_environment.runSheetAlert)
        m_environment.runSheetAlert(*alert, this, finish);
    else
        finish(platform::ModalResponseCancel);
}

// Runs after the click has already changed the box, so isChecked() is the state the user wants.
// Ticking is stored at once, while unticking is stored only once the warning is accepted.
void QMXSyncAdvancedSettingsViewController::toggledAutomaticallySaveKeyCheckbox()
{
    if (m_keySavingToggle->isChecked()) {
        if (m_environment.setOnlyStoreMasterKeyLocally)
            m_environment.setOnlyStoreMasterKeyLocally(false);
        // Runs after the setting is stored, so the refresher already finds that the key may leave
        // this device.
        if (m_environment.updateUserNow)
            m_environment.updateUserNow();
        updateLabels();
        return;
    }
    QPointer<QMXSyncAdvancedSettingsViewController> weak = this;
    confirm(
        QMXKitLocalizedString(
            QStringLiteral("If you lose your key, you will not be able to access your end-to-end encrypted journals."),
            QStringLiteral("Warning before the encryption key is kept on this device only.")),
        [weak](bool understood) {
            if (!weak)
                return;
            if (!understood) {
                // The click had removed the tick although the setting was not changed, so the tick
                // is put back by hand. setChecked() does not send clicked, so this handler is not
                // entered again.
                weak->m_keySavingToggle->setChecked(true);
                return;
            }
            // The setting is stored before the deletion is started and does not wait for its
            // result. If the deletion fails, the setting stays as the user chose it.
            if (weak->m_environment.setOnlyStoreMasterKeyLocally)
                weak->m_environment.setOnlyStoreMasterKeyLocally(true);
            weak->removeKeyFromCloudKit();
            weak->updateLabels();
        });
}

// Starts the deletion and returns without waiting. With no master key, or no function to delete
// it, nothing is started and the saved-to-iCloud flag is left alone.
void QMXSyncAdvancedSettingsViewController::removeKeyFromCloudKit()
{
    const std::optional<UserMasterKey> key
        = m_environment.currentMasterKey ? m_environment.currentMasterKey() : std::nullopt;
    if (!key || !m_environment.deleteKeyFromCloudKit)
        return;
    // The function is copied out so that the callbacks hold it and not the sheet. If the user
    // closes the sheet while the deletion is running, the follow-up still takes place.
    std::function<void()> forget = m_environment.forgetCloudKitCopy;
    m_environment.deleteKeyFromCloudKit(*key, [forget](std::optional<QMError> error) {
        // On failure the copy may still be in iCloud, so the record of it is kept and the error is
        // only logged.
        if (error) {
            QMXLogWarn("Unable to remove key from cloudkit: %@", error->description());
            return;
        }
        QMXLogInfo("Master key removed from cloudkit");
        // The completion may arrive on any thread, so the follow-up is passed to the main queue.
        platform::DispatchQueue::main().async([forget] {
            if (forget)
                forget();
        });
    });
}

// One button serves both directions, and the stored setting at the moment of the click decides
// which one applies. Turning sync back on is stored directly; turning it off goes through the
// warning.
void QMXSyncAdvancedSettingsViewController::clickedDisableSync()
{
    if (m_environment.userHasOptedOutOfSync && m_environment.userHasOptedOutOfSync()) {
        if (m_environment.setUserHasOptedOutOfSync)
            m_environment.setUserHasOptedOutOfSync(false);
        updateLabels();
        return;
    }
    QPointer<QMXSyncAdvancedSettingsViewController> weak = this;
    confirm(QMXKitLocalizedString(
                QStringLiteral("Quillmark will not be able to help you recover your data if you lose it."),
                QStringLiteral("Warning before sync is turned off.")),
        [weak](bool understood) {
            // Nothing needs to be restored on a refusal, unlike with the check box, because a
            // click on this button does not alter how it looks.
            if (!weak || !understood)
                return;
            if (weak->m_environment.setUserHasOptedOutOfSync)
                weak->m_environment.setUserHasOptedOutOfSync(true);
            weak->updateLabels();
        });
}

void QMXSyncAdvancedSettingsViewController::clickedViewEncryptionKey()
{
    if (m_environment.showEncryptionKey)
        m_environment.showEncryptionKey(this);
}

void QMXSyncAdvancedSettingsViewController::clickedEnterEncryptionKey()
{
    if (m_environment.showEncryptionKeyImportPrompt)
        m_environment.showEncryptionKeyImportPrompt();
}

// Shown as a sheet, it has to end through endSheet() so that an OK response is given; shown as a
// plain window, it is just closed.
void QMXSyncAdvancedSettingsViewController::clickedDone()
{
    if (isSheetOpen())
        endSheet(platform::ModalResponseOK);
    else
        close();
}
