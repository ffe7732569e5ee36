#pragma once
// The advanced sync settings sheet of the Sync pane: whether the master key
// is also kept in iCloud or only on this device (with View or Enter for the
// key), and whether sync is off altogether. Both are fields of the synced
// sync-settings record, so a change reaches the other devices. Turning a
// protection off asks for "I understand" first; turning sync back on does
// not. The texts come from the core and follow the current values.
//
// Main thread only; the iCloud deletion finishes on another thread and its
// follow-up comes back to the main thread.

#include "qmxkit_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/ModalResponse.h"
#include "platform/ui/Sheet.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class UserMasterKey;

namespace platform {
class Alert;
}

// What the sheet reaches outside itself; tests put their own.
struct QMXKIT_TESTING_EXPORT QMXSyncAdvancedSettingsEnvironment {
    std::function<bool()> userHasOptedOutOfSync;
    std::function<void(bool)> setUserHasOptedOutOfSync;
    std::function<bool()> onlyStoreMasterKeyLocally;
    std::function<void(bool)> setOnlyStoreMasterKeyLocally;
    std::function<bool()> masterKeyInCloudKit;
    std::function<bool()> masterKeyInDrive;
    std::function<std::optional<UserMasterKey>()> currentMasterKey;
    // The user refresher's update, which saves the key to iCloud as the
    // core decides.
    std::function<void()> updateUserNow;
    // The completion may run on any thread.
    std::function<void(const UserMasterKey& key, std::function<void(std::optional<QMError>)>)> deleteKeyFromCloudKit;
    // Clears the user's saved-to-iCloud flag and tells the server the iCloud
    // copy is gone.
    std::function<void()> forgetCloudKitCopy;
    std::function<void(QWidget* window)> showEncryptionKey;
    std::function<void()> showEncryptionKeyImportPrompt;
    // A confirmation as a sheet on `window`.
    std::function<void(platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)>)>
        runSheetAlert;
    static QMXSyncAdvancedSettingsEnvironment shared();
};

class QMXKIT_TESTING_EXPORT QMXSyncAdvancedSettingsViewController : public platform::Sheet {
    Q_OBJECT
public:
    explicit QMXSyncAdvancedSettingsViewController(
        QMXSyncAdvancedSettingsEnvironment environment = QMXSyncAdvancedSettingsEnvironment::shared(),
        QWidget* parent = nullptr);

    void updateLabels();
    void updateButtons();
    void toggledAutomaticallySaveKeyCheckbox();
    void clickedDisableSync();
    void clickedViewEncryptionKey();
    void clickedEnterEncryptionKey();
    void clickedDone();

    // Rich text for a label: the editor's link attribute as links, the
    // foreground colour and bold runs kept, everything else escaped.
    static QString labelHTML(const platform::AttributedString& text);

    QLabel* keySharingHeader() const { return m_keySharingHeader; }
    QCheckBox* keySavingToggle() const { return m_keySavingToggle; }
    QLabel* keySharingDescription() const { return m_keySharingDescription; }
    QPushButton* viewEncryptionKeyButton() const { return m_viewKeyButton; }
    QPushButton* enterEncryptionKeyButton() const { return m_enterKeyButton; }
    QLabel* disableSyncHeader() const { return m_disableSyncHeader; }
    QPushButton* disableSyncButton() const { return m_disableSyncButton; }
    QLabel* disableSyncDescription() const { return m_disableSyncDescription; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void confirm(const QString& informative, std::function<void(bool understood)> answer);
    void removeKeyFromCloudKit();

    QMXSyncAdvancedSettingsEnvironment m_environment;
    platform::ObserverToken m_keyStatusObserver;
    QLabel* m_keySharingHeader;
    QCheckBox* m_keySavingToggle;
    QLabel* m_keySharingDescription;
    QPushButton* m_viewKeyButton;
    QPushButton* m_enterKeyButton;
    QLabel* m_disableSyncHeader;
    QPushButton* m_disableSyncButton;
    QLabel* m_disableSyncDescription;
};
