#pragma once
// The sheet that shows the signed-in account's master key so it can be
// written down, moved to another device or backed up: its text, its QR
// code, where copies are kept (iCloud, Google Drive), a menu for a further
// copy, and the recovery kit ("QuillmarkKey.pdf": the key as text and QR
// code on one page) to print or save. Without a key it closes at once.
//
// Main thread only; the backups finish on other threads and come back to
// the main thread before anything is shown.

#include "qmxkit_export.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <QFileDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;

class QPushButton;
class QRCodeView;

// What the sheet reaches outside itself; tests put their own.
struct QMXKIT_TESTING_EXPORT PrefsShowCryptoKeyEnvironment {
    // The master key of the signed-in session's user; none without.
    std::function<std::optional<UserMasterKey>()> currentKey;
    std::function<bool()> keyIsInCloudKit;
    std::function<bool()> keyIsInDrive;
    // The current user's flag that the key was saved to iCloud; none
    // without a current user.
    std::function<std::optional<bool>()> userHasSavedKeyToCloudKit;
    std::function<void()> markUserHasSavedKeyToCloudKit;
    // The completion may run on any thread.
    std::function<void(const UserMasterKey& key, std::function<void(std::optional<QMError>)>)> saveKeyToCloudKit;
    std::function<void(std::function<void(QMStatus)>)> uploadKeyToGoogleDrive;
    std::function<std::optional<QString>(const UserMasterKey& key)> recoveryKitHTML;
    std::function<void(const QString& screen)> recordScreenView;
    static PrefsShowCryptoKeyEnvironment shared();
};

class QMXKIT_TESTING_EXPORT PrefsShowCryptoKeyViewController : public platform::Sheet {
    Q_OBJECT
public:
    enum class ExportMode { print, share };

    explicit PrefsShowCryptoKeyViewController(
        PrefsShowCryptoKeyEnvironment environment = PrefsShowCryptoKeyEnvironment::shared(), QWidget* parent = nullptr);

    // Presents a new sheet on `window`.
    static PrefsShowCryptoKeyViewController* showEncryptionKey(
        QWidget* window, PrefsShowCryptoKeyEnvironment environment = PrefsShowCryptoKeyEnvironment::shared());

    // Reads the key and fills the views (each time the sheet appears).
    void viewWillAppear();
    // The backup menu: "Backup to Online Account" and "Backup to Google Drive" for
    // the places the key is not kept yet.
    QMenu* backupMenu();
    void clickedCreateNewBackupButton();
    void backupToIcloud();
    void uploadKeyToGoogleDrive();
    void clickedPrintKey();
    void clickedSaveKey();

    // The recovery kit as PDF bytes; none without a key or page.
    std::optional<QByteArray> recoveryKitPDF();
    // Writes the recovery kit into a fresh temporary folder as
    // "QuillmarkKey.pdf"; its path, or none.
    std::optional<QString> writeRecoveryKit();
    ExportMode exportMode() const { return m_exportMode; }
    // The save sheet of the last "Save", while it shows.
    QFileDialog* saveDialog() const { return m_saveDialog.data(); }

    QLabel* encryptionStatusDescriptionLabel() const { return m_status; }
    QWidget* backedUpToIcloudView() const { return m_icloudBadge; }
    QWidget* backedUpToGoogleView() const { return m_googleBadge; }
    QPushButton* createNewBackupButton() const { return m_backupButton; }
    QLineEdit* encryptionKeyField() const { return m_keyField; }
    QRCodeView* qrCodeView() const { return m_qrCodeView; }
    QPushButton* printCryptoKeyButton() const { return m_printButton; }
    QPushButton* saveCryptoKeyButton() const { return m_saveButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStatus(bool inCloudKit, bool inDrive);
    void dismiss();

    PrefsShowCryptoKeyEnvironment m_environment;
    std::optional<UserMasterKey> m_key;
    ExportMode m_exportMode = ExportMode::print;
    QPointer<QFileDialog> m_saveDialog;

    QLabel* m_status;
    QWidget* m_icloudBadge;
    QWidget* m_googleBadge;
    QPushButton* m_backupButton;
    QLineEdit* m_keyField;
    QRCodeView* m_qrCodeView;
    QPushButton* m_printButton;
    QPushButton* m_saveButton;
};
