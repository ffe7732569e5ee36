#pragma once
// The window that brings the account's master key onto this device: typed
// (the text cut down to upper-case letters, digits and hyphens before it is
// read), scanned as a QR code from the screen or the camera, read from a
// picture file of the code, or restored from the iCloud or Google Drive
// copy. Each candidate is checked against the account's sealed user key from
// the server: one that opens it and belongs to the signed-in account is the
// key. Its user key is then stored, the master key saved in the keychain,
// "QMXImportedMasterKeyNotification" posted, the journals synced, and the
// window closes a second later. A user without the key can hide the
// encrypted journals instead. At most one such window exists.
//
// Main thread only; the server's answer may come on any thread and is moved
// to the main thread before anything reads or changes the state.

#include "qmxkit_export.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include "platform/foundation/QMError.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClickableTextField;
class QLabel;
class QLineEdit;
class QPushButton;
class QRBorderView;
class QRScanningView;
class QTabBar;
class QVBoxLayout;

inline const QString QMXImportedMasterKeyNotification = QStringLiteral("QMXImportedMasterKeyNotification");

// What the window reaches outside itself; tests put their own.
struct QMXKIT_EXPORT PrefsImportCryptoKeyEnvironment {
    // The signed-in account expects a key: there is a current user with a
    // user-key fingerprint.
    std::function<bool()> userExpectsKey;
    // GET "/api/users/key"; the completion may run on any thread.
    std::function<void(std::function<void(QMResult<std::optional<QMWebUserKey>>)>)> fetchUserKey;
    // The user ID of the signed-in session's token; empty without one.
    std::function<QString()> sessionUserID;
    // Stores a private-key PEM as the user key pair of the user ID.
    std::function<bool(const QString& userID, const QByteArray& pem)> importUserKeyPair;
    std::function<QMStatus(const UserMasterKey& key)> saveMasterKey;
    // Asks the syncer for a journal pass; nothing without one.
    std::function<void()> syncJournals;
    std::function<bool()> keyIsInCloudKit;
    std::function<bool()> keyIsInDrive;
    // The copy in the cloud database of the account, on any thread.
    std::function<void(std::function<void(std::optional<UserMasterKey>)>)> fetchCloudKitKey;
    // The Google Drive import (it saves the key itself); any thread.
    std::function<void(std::function<void(QMStatus)>)> importFromGoogleDrive;
    std::function<void(const QUrl& url)> openURL;
    // Hides each encrypted, synced journal that has nothing left to upload
    // and saves.
    std::function<void()> hideEncryptedJournals;
    static PrefsImportCryptoKeyEnvironment shared();
};

class QMXKIT_EXPORT PrefsImportCryptoKeyViewController : public QWidget {
    Q_OBJECT
public:
    explicit PrefsImportCryptoKeyViewController(
        PrefsImportCryptoKeyEnvironment environment = PrefsImportCryptoKeyEnvironment::shared(),
        QWidget* parent = nullptr);
    ~PrefsImportCryptoKeyViewController() override;

    // Shows the window, or brings the one that exists forward.
    static PrefsImportCryptoKeyViewController* showEncryptionKeyImportPrompt(
        PrefsImportCryptoKeyEnvironment environment = PrefsImportCryptoKeyEnvironment::shared());
    static PrefsImportCryptoKeyViewController* existingImportCryptoKeyViewController();

    // Typed text with everything but Unicode upper-case letters, decimal
    // digits and hyphen-minus removed.
    static QString keepingValidKeyCharacters(const QString& text);

    const std::optional<UserMasterKey>& masterKey() const { return m_masterKey; }
    bool hasEncryptedKeyData() const { return m_encryptedKeyData.has_value(); }
    bool isAccepted() const { return m_accepted; }
    bool isScanning() const;

    void controlTextDidChange();
    void clickedScanButton();
    void clickedEnterManuallyButton();
    void scanningModeToggled(int segment);
    void clickedHelpButton();
    void signInWithIcloudButtonClicked();
    void signInWithGoogleButtonClicked();
    void keyUnavailableClicked();
    // A decoded QR text, as the scanners hand it over.
    void receivedQRMessage(const QString& message);
    // Reads the first QR code of a picture file.
    bool scanImageFile(const QString& path);
    void openImageFileClicked();

    QRBorderView* windowBackgroundView() const { return m_background; }
    QLabel* descriptionTextField() const { return m_description; }
    QPushButton* signInWithIcloudButton() const { return m_icloudButton; }
    QPushButton* signInWithGoogleButton() const { return m_googleButton; }
    QLabel* enterManuallyTextField() const { return m_enterManuallyText; }
    QLineEdit* encryptionKeyField() const { return m_keyField; }
    QPushButton* helpButton() const { return m_helpButton; }
    QPushButton* scanQRCodeButton() const { return m_scanButton; }
    QRScanningView* qrScanningView() const { return m_scanningView; }
    QTabBar* scanningModeToggle() const { return m_modeToggle; }
    QPushButton* openImageButton() const { return m_openImageButton; }
    QPushButton* enterManuallyButton() const { return m_enterManuallyButton; }
    QPushButton* keyUnavailableField() const { return m_keyUnavailable; }

    static QColor acceptedKeyColor() { return QColor(70, 124, 36); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The window's parts, top to bottom.
    void addHeadingAndBackups(QVBoxLayout* column);
    void addManualEntry(QVBoxLayout* column);
    void addScanning(QVBoxLayout* column);
    void addKeyUnavailableLink(QVBoxLayout* column);
    void connectControls();
    void prepareViews();
    void setBackupHints();
    void setScanningShown(bool scanning);
    void setMasterKey(std::optional<UserMasterKey> key);
    void receivedUserKey(std::optional<QMWebUserKey> key);
    void checkKey();
    void accept();
    void dismiss();

    PrefsImportCryptoKeyEnvironment m_environment;
    std::optional<UserMasterKey> m_masterKey;
    std::optional<QByteArray> m_encryptedKeyData;
    bool m_accepted = false;

    QRBorderView* m_background;
    QWidget* m_content;
    QLabel* m_description;
    QPushButton* m_icloudButton;
    QPushButton* m_googleButton;
    QLabel* m_enterManuallyText;
    QLineEdit* m_keyField;
    QPushButton* m_helpButton;
    QPushButton* m_scanButton;
    QRScanningView* m_scanningView;
    QTabBar* m_modeToggle;
    QPushButton* m_openImageButton;
    QPushButton* m_enterManuallyButton;
    QPushButton* m_keyUnavailable;
};
