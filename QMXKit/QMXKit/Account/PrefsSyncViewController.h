#pragma once
// The "Sync" pane of the preferences window: who is signed in (avatar,
// name, e-mail, user identifier, an Apple ID note), signing in and out,
// changing or adding the password, deleting the account, linking Sign in
// with Apple, the live sync status with Sync Now and a one-day pause, how
// media are kept on this computer and clearing the local full-size media.
//
// It reads the signed-in user from the main context and talks to the
// shared net services. A failed deletion of the account on the server is
// shown to the user and keeps the account signed in on this computer.
//
// What reaches outside (the net services, the sign-in window, alerts, the
// browser, the media purge) goes through an environment with the running
// application's defaults, so tests can put fakes in.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/ModalResponse.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QMNetServices;
class QMUser;
class QPushButton;
class QRadioButton;
class SyncStatusView;
class QTimer;

namespace platform {
class Alert;
class ManagedObjectContext;
}

class QMXKIT_EXPORT PrefsSyncViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    struct Environment {
        std::function<std::shared_ptr<QMNetServices>()> netServices;
        // The shared data model's main context; null without a store.
        std::function<platform::ManagedObjectContext*()> mainContext;
        std::function<void()> showLoginWindow;
        std::function<void(QMXLoginWindowController::LoginHandler)> showLoginForAccountDeletion;
        std::function<void(QMXLoginWindowController::LoginHandler)> showSIWALogin;
        // A confirmation as a sheet on `window`; the response goes to the
        // completion.
        std::function<void(platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)>)>
            runSheetAlert;
        // Forgets the saved token and resets the services.
        std::function<void()> deleteTokenAndResetServices;
        // Purges local full-size media known to be on the server.
        std::function<void(std::function<void(std::optional<QMError>)>)> purgeLocalMedia;
        // The advanced sync settings as a sheet on `window`.
        std::function<void(QWidget* window)> showAdvancedSyncSettings;
    };

    static QString prefItemIdentifier() { return QStringLiteral("PrefsSyncViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    static Environment applicationEnvironment();
    // The environment new panes get (tests replace it; empty restores the
    // application's).
    static void setDefaultEnvironment(std::optional<Environment> environment);

    explicit PrefsSyncViewController(QObject* parent = nullptr);
    ~PrefsSyncViewController() override;

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    // Actions.
    void getQuillmarkForiOS();
    void learnMoreClicked();
    void accountInfoButtonClicked();
    void syncNowClicked();
    void pauseClicked();
    void mediaPreferenceChanged(QObject* sender);
    void clearStorageClicked();
    void signInOutButtonClicked();
    void linkOrUnlinkSIWA();
    void deleteAccountButtonClicked();
    // The password sheet: a change for an account with a password, an
    // added password for one without.
    void changePasswordClicked();
    // The notice of a key record on the server that cannot be opened here
    // (kept by the key syncer): keep waiting, or replace it with this
    // computer's keys after a warning.
    void keepWaitingForKeysClicked();
    void replaceKeysClicked();
    void updateKeyRecordNotice();
    void advancedSettingsClicked();

    void updateAccountView();
    void updateSyncStatus();
    void updateSyncButtons();
    void updateSIWAButton();
    void calculateMediaSize();
    void updateUserAndReloadWithWebUser(const std::optional<QMWebUser>& webUser);

    // The current user of the main context; null when nobody is signed in.
    QMUser* user() const;
    QColor syncStatusDetailColor() const;
    // Modifier keys of the sign-in click (tests set them).
    void setSignInModifiers(Qt::KeyboardModifiers modifiers) { m_signInModifiers = modifiers; }

    QLabel* avatarView() const { return m_avatarView; }
    QLabel* nameField() const { return m_nameField; }
    QLabel* emailField() const { return m_emailField; }
    QLabel* userIDLabel() const { return m_userIDLabel; }
    QLabel* appleIdConnectedLabel() const { return m_appleIdConnectedLabel; }
    QPushButton* accountInfoButton() const { return m_accountInfoButton; }
    QPushButton* signInOutButton() const { return m_signInOutButton; }
    QPushButton* deleteAccountButton() const { return m_deleteAccountButton; }
    QPushButton* changePasswordButton() const { return m_changePasswordButton; }
    QWidget* keyRecordBox() const { return m_keyRecordBox; }
    QPushButton* keepWaitingButton() const { return m_keepWaitingButton; }
    QPushButton* replaceKeysButton() const { return m_replaceKeysButton; }
    QPushButton* siwaLinkButton() const { return m_siwaLinkButton; }
    QPushButton* syncNowButton() const { return m_syncNowButton; }
    QPushButton* pauseButton() const { return m_pauseButton; }
    QPushButton* advancedSettingsButton() const { return m_advancedSettingsButton; }
    // The status that needs the user's action: red dot and word; hidden otherwise.
    SyncStatusView* syncStatusView() const { return m_syncStatusView; }
    QLabel* syncStatusLabel() const;
    QLabel* syncStatusDetailLabel() const { return m_syncStatusDetailLabel; }
    QRadioButton* downloadAllMediaButton() const { return m_downloadAllMediaButton; }
    QRadioButton* optimizeDeviceStorageButton() const { return m_optimizeDeviceStorageButton; }
    QPushButton* clearStorageButton() const { return m_clearStorageButton; }
    QLabel* storageTextField() const { return m_storageTextField; }
    QList<QWidget*> signedInAccountViews() const;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    // The pane's parts, made in the order Tab goes through them.
    QFrame* buildAccountColumn(QWidget* view);
    QGroupBox* buildSyncBox(QWidget* view);
    void buildKeyRecordBox(QGroupBox* syncBox);
    QGroupBox* buildMediaBox(QWidget* view);
    void connectControls();
    void signInClicked();
    void signOutClicked();
    void signOut();
    void deleteAccountAfterSignIn();
    void deleteAccountOnServer();
    void showDeletionFailure();
    void reloadAccountFromServer();
    void updateAvatarIfNeededForUser(QMUser* user);
    void showAvatar(const QPixmap& image);
    QPixmap placeholderImage() const;
    void showSheetAlert(platform::Alert& alert, std::function<void(platform::ModalResponse)> completion);

    Environment m_environment;
    std::optional<QString> m_avatarMediaID;
    bool m_avatarShown = false;
    QTimer* m_updateTimer = nullptr;
    Qt::KeyboardModifiers m_signInModifiers;
    platform::ObserverToken m_contextObserver;
    platform::ObserverToken m_statusObserver;
    platform::ObserverToken m_signedInObserver;

    QLabel* m_avatarView = nullptr;
    QLabel* m_nameField = nullptr;
    QLabel* m_emailField = nullptr;
    QLabel* m_userIDLabel = nullptr;
    QLabel* m_appleIdConnectedLabel = nullptr;
    QPushButton* m_accountInfoButton = nullptr;
    QPushButton* m_signInOutButton = nullptr;
    QPushButton* m_deleteAccountButton = nullptr;
    QPushButton* m_changePasswordButton = nullptr;
    QFrame* m_keyRecordBox = nullptr;
    QLabel* m_keyRecordLabel = nullptr;
    QPushButton* m_keepWaitingButton = nullptr;
    QPushButton* m_replaceKeysButton = nullptr;
    bool m_keyRecordNoticeDismissed = false;
    QPushButton* m_siwaLinkButton = nullptr;
    QPushButton* m_syncNowButton = nullptr;
    QPushButton* m_pauseButton = nullptr;
    SyncStatusView* m_syncStatusView = nullptr;
    QLabel* m_syncStatusDetailLabel = nullptr;
    QPushButton* m_learnMoreButton = nullptr;
    QPushButton* m_advancedSettingsButton = nullptr;
    QRadioButton* m_downloadAllMediaButton = nullptr;
    QRadioButton* m_optimizeDeviceStorageButton = nullptr;
    QPushButton* m_clearStorageButton = nullptr;
    QLabel* m_storageTextField = nullptr;
};
