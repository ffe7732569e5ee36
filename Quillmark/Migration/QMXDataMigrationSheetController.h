#pragma once
// Moving the legacy version-1 journal into the store, in sheets over a
// journal window: the migration sheet asks whether to import (and for the
// legacy journal's password when it has one), the progress sheet runs the
// migration and can cancel it, and the import ends with the summary
// (QMXDataMigrationFinishedSheetController) or an error alert. After a
// successful import of a password-protected journal its password becomes
// the application-lock password when none is set yet.
//
// Responses given to the presenter's completion: 1 the import finished
// (failed or skipped entries included). A second presentation while one
// runs answers -1002 at once. Declining, cancelling and a failed import
// (shown in an alert) do not call the completion; migrationDidEnd() is
// emitted at the end of every run.
//
// Main thread only.

#include "Quillmark/Migration/QMXLegacyMigration.h"

#include "platform/ui/Sheet.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMJournal;
class QMX_DMDataImportProgressSheetController;
class QProgressBar;
class QPushButton;

namespace platform {
class WindowController;
}

class QMXDataMigrationSheetController : public platform::Sheet {
    Q_OBJECT
public:
    using Completion = std::function<void(platform::ModalResponse response)>;

    // `lockPasswords` may be null: no password is adopted then.
    QMXDataMigrationSheetController(std::unique_ptr<QMXLegacyMigration> migrator,
        std::shared_ptr<QMXLockPasswordStore> lockPasswords, QWidget* parent = nullptr);
    ~QMXDataMigrationSheetController() override;

    void presentOverJournalWindowController(platform::WindowController* controller, Completion completion);

    void clickedImport();
    void clickedDontImport();
    void controlTextDidChange();
    bool verifyPassword();
    void alertUserThatPasswordIsWrong();

    void closeSheetIfOpenWithResponse(platform::ModalResponse response);
    // From the progress sheet when it has ended.
    void importCompletedWithResponse(platform::ModalResponse response);
    void checkForEndImportWithResponse(platform::ModalResponse response);
    void endImportWithResponse(platform::ModalResponse response);
    void importPasswordIfNeededAndPossible();
    // From the progress sheet when the migrator is done (main thread).
    void migrationDidFinish(const QMXLegacyMigrationOutcome& outcome);

    QMXLegacyMigration& migrator() const { return *m_migrator; }
    bool importing() const { return m_importing; }
    bool sheetOpen() const { return m_sheetOpen; }
    // The receiving journal in the shared data model's main context.
    QMJournal* importedJournal() const;
    const std::optional<platform::ManagedObjectID>& importedJournalID() const { return m_importedJournalID; }
    const std::optional<QMError>& importError() const { return m_importError; }
    const QHash<QUrl, QMError>& importFailedURLs() const { return m_importFailedURLs; }
    qint64 importedEntriesCount() const { return m_importedEntriesCount; }
    qint64 importedPhotosCount() const { return m_importedPhotosCount; }
    qint64 ignoredDuplicatesCount() const { return m_ignoredDuplicatesCount; }
    QMX_DMDataImportProgressSheetController* progressController() const { return m_progressController; }
    platform::WindowController* mainWindowController() const { return m_mainWindowController; }
    QWidget* mainWindow() const;

    QPushButton* importButton() const { return m_importButton; }
    QPushButton* dontImportButton() const { return m_dontImportButton; }
    QLabel* passwordFieldLabel() const { return m_passwordFieldLabel; }
    QLineEdit* passwordField() const { return m_passwordField; }

    void reject() override;

signals:
    void migrationDidEnd();

private:
    // The progress sheet writes the results it receives.
    friend class QMX_DMDataImportProgressSheetController;

    std::unique_ptr<QMXLegacyMigration> m_migrator;
    std::shared_ptr<QMXLockPasswordStore> m_lockPasswords;
    bool m_importing = false;
    bool m_sheetOpen = false;
    std::optional<platform::ManagedObjectID> m_importedJournalID;
    std::optional<QMError> m_importError;
    QHash<QUrl, QMError> m_importFailedURLs;
    qint64 m_importedEntriesCount = 0;
    qint64 m_importedPhotosCount = 0;
    qint64 m_ignoredDuplicatesCount = 0;
    QPointer<QMX_DMDataImportProgressSheetController> m_progressController;
    QPointer<platform::WindowController> m_mainWindowController;
    Completion m_completionBlock;

    QPushButton* m_importButton;
    QPushButton* m_dontImportButton;
    QLabel* m_passwordFieldLabel;
    QLineEdit* m_passwordField;
};

// The progress sheet of a legacy import: a bar and the progress's
// description, following the migration's progress, and Cancel, which
// cancels it. Ends with 1 (finished), 0 (cancelled) or -1001 (failed).
class QMX_DMDataImportProgressSheetController : public platform::Sheet {
    Q_OBJECT
public:
    explicit QMX_DMDataImportProgressSheetController(QMXDataMigrationSheetController* migrationController);
    ~QMX_DMDataImportProgressSheetController() override;

    // Shows the sheet over the migration's journal window and starts it.
    void executeImportAndDisplayProgress();
    void clickedCancel();
    void updateUIProperties();
    void endSheetWithResponse(platform::ModalResponse response);

    const std::shared_ptr<QMNSProgress>& progressObject() const { return m_progressObject; }
    double importProgress() const { return m_importProgress; }
    QString localizedProgressDescription() const { return m_localizedProgressDescription; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* descriptionLabel() const { return m_description; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override;

private:
    void migrationFinished(QMXLegacyMigrationOutcome outcome);
    void stopObserving();

    QPointer<QMXDataMigrationSheetController> m_migrationController;
    std::shared_ptr<QMNSProgress> m_progressObject;
    std::shared_ptr<void> m_observation;
    double m_importProgress = 0;
    QString m_localizedProgressDescription;
    QLabel* m_description;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
