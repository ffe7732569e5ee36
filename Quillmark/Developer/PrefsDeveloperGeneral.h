#pragma once
// The "General" tab of the developer pane: switches for developer
// preferences, the two video settings, and maintenance actions against
// other parts of the system (the key backup in Google Drive, the sync
// status window, deleting every journal or every key after a question,
// clearing full-resolution media the server keeps), with the login
// debugging block (LoginDebuggingRow). Every control reads and writes the
// preferences at once; nothing is copied.
//
// Main thread only; the error-reporting buttons' actions run on a worker.

#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/foundation/QMError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QM_PFBlockObserver;
class QMErrorReportingQuillmarkButton;
class QPushButton;

namespace platform {
class Alert;
class ManagedObjectContext;
}

// The maintenance actions' own failures.
enum QMDeveloperErrorCode : int;
inline const QMErrorDomainOf<QMDeveloperErrorCode> QMDeveloperErrorDomain = QStringLiteral("QMDeveloperErrorDomain");
enum QMDeveloperErrorCode : int {
    QMDeveloperNobodySignedInError = 1,
};

// What the tab's actions reach; each part may be replaced (tests).
struct PrefsDeveloperEnvironment {
    std::function<int(platform::Alert&)> runAlert;
    std::function<platform::ManagedObjectContext*()> mainContext;
    std::function<QMStatus()> importKeyFromGoogleDrive;
    std::function<QMStatus()> uploadKeyToGoogleDrive;
    std::function<QMStatus()> removeDriveKeyLocation;
    std::function<void()> openSyncStatusWindow;
    std::function<void()> deleteEncryptionKeys;
    std::function<void()> clearPhotoStorage;
    std::function<void(bool upgradeToSignInWithApple)> showLogin;
    std::function<void()> deleteAuthToken;

    static PrefsDeveloperEnvironment application();
};

// "Login Debugging": the sign-in window in its two variants, and the saved
// sign-in token thrown away.
class LoginDebuggingRow : public QWidget {
    Q_OBJECT
public:
    explicit LoginDebuggingRow(PrefsDeveloperEnvironment environment, QWidget* parent = nullptr);
    QPushButton* showLoginButton() const { return m_showLogin; }
    QPushButton* showUpgradeButton() const { return m_showUpgrade; }
    QPushButton* deleteTokenButton() const { return m_deleteToken; }

private:
    PrefsDeveloperEnvironment m_environment;
    QPushButton* m_showLogin;
    QPushButton* m_showUpgrade;
    QPushButton* m_deleteToken;
};

class PrefsDeveloperGeneral : public QWidget {
    Q_OBJECT
public:
    explicit PrefsDeveloperGeneral(PrefsDeveloperEnvironment environment, QWidget* parent = nullptr);
    ~PrefsDeveloperGeneral() override;

    // "Video Length Limit": seconds and text, in menu order.
    static QList<QPair<qint64, QString>> videoLengthOptions();
    static QStringList videoQualityOptions();

    // The switch titled `title`; null when none.
    QCheckBox* switchTitled(const QString& title) const;
    QPushButton* buttonTitled(const QString& title) const;
    QComboBox* videoQualityPicker() const { return m_videoQuality; }
    QComboBox* videoLengthPicker() const { return m_videoLength; }

    void deleteAllJournals();
    void deleteEncryptionKeys();

private:
    // The pane's groups, top to bottom.
    void addDriveKeyButtons(class QVBoxLayout* layout);
    void addSyncStatusButton(QVBoxLayout* layout);
    void addDeletionButtons(QVBoxLayout* layout);
    void addClearPhotosButton(QVBoxLayout* layout);
    void addVideoPickers(QVBoxLayout* layout);
    void observeVideoPreferences();
    void addSwitch(QVBoxLayout* layout, const QString& title, std::function<bool()> read,
        std::function<void(bool)> write, const QString& key);
    void refreshFromPreferences();

    PrefsDeveloperEnvironment m_environment;
    QPointer<QComboBox> m_videoQuality;
    QPointer<QComboBox> m_videoLength;
    struct Switch {
        QPointer<QCheckBox> box;
        std::function<bool()> read;
    };
    std::vector<Switch> m_switches;
    std::vector<std::shared_ptr<QM_PFBlockObserver>> m_observers;
};
