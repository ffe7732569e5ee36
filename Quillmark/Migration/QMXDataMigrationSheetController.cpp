// Moving the legacy journal into the store in sheets: the question and password, the progress, the
// outcome.
#include "Quillmark/Migration/QMXDataMigrationSheetController.h"

#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/Migration/QMXDataMigrationFinishedSheetController.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Runs the import as a chain of sheets over one journal window. presentOverJournalWindowController
// shows this sheet; clickedImport checks the password, closes it and starts the progress sheet,
// which writes the counts and failed files, or the error, into this controller before it ends.
// Both sheets report their end to checkForEndImportWithResponse, which does nothing while
// m_importing is set and otherwise lets endImportWithResponse show the summary or the error. The
// presenter's completion waits in m_completionBlock until the summary closes. Progress and outcome
// callbacks hop to the main queue before they touch a sheet.
QMXDataMigrationSheetController::QMXDataMigrationSheetController(
    std::unique_ptr<QMXLegacyMigration> migrator, std::shared_ptr<QMXLockPasswordStore> lockPasswords, QWidget* parent)
    : platform::Sheet(parent)
    , m_migrator(std::move(migrator))
    , m_lockPasswords(std::move(lockPasswords))
    , m_progressController(new QMX_DMDataImportProgressSheetController(this))
    , m_importButton(new QPushButton(
          QMMainLocalizedString(QStringLiteral("Import"), QStringLiteral("Button that starts the legacy import")),
          this))
    , m_dontImportButton(new QPushButton(QMMainLocalizedString(QStringLiteral("Don't Import"),
                                             QStringLiteral("Button that declines the legacy import")),
          this))
    , m_passwordFieldLabel(new QLabel(QMMainLocalizedString(QStringLiteral("Journal password:"),
                                          QStringLiteral("Label of the legacy journal password")),
          this))
    , m_passwordField(new QLineEdit(this))
{
    setObjectName(QStringLiteral("QMXDataMigrationSheetController"));
    auto* title = new QLabel(QMMainLocalizedString(QStringLiteral("Import your Quillmark Classic journal?"),
                                 QStringLiteral("Title of the legacy migration sheet")),
        this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    auto* message = new QLabel(
        QMMainLocalizedString(QStringLiteral("Your entries and photos are copied into a journal of their own. "
                                             "The Classic journal itself is left as it is."),
            QStringLiteral("Explanation of the legacy migration sheet")),
        this);
    message->setWordWrap(true);
    message->setMinimumWidth(400);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordFieldLabel->setBuddy(m_passwordField);
    m_importButton->setDefault(true);

    auto* password = new QHBoxLayout;
    password->addWidget(m_passwordFieldLabel);
    password->addWidget(m_passwordField, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dontImportButton);
    buttons->addWidget(m_importButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(message);
    column->addLayout(password);
    column->addLayout(buttons);

    // Without a password the buttons move up under the message.
    if (!m_migrator->hasPasswordContainer()) {
        m_passwordField->hide();
        m_passwordFieldLabel->hide();
    }
    connect(m_importButton, &QPushButton::clicked, this, [this] { clickedImport(); });
    connect(m_dontImportButton, &QPushButton::clicked, this, [this] { clickedDontImport(); });
    // textEdited fires for the user's own editing and not for clear() or setText(), so only typing
    // takes the warning away.
    connect(m_passwordField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
}

// m_progressController is a QPointer: if the journal window has already destroyed the progress
// sheet it reads as null, and deleting null does nothing.
QMXDataMigrationSheetController::~QMXDataMigrationSheetController()
{
    // Once shown, the progress sheet belongs to the journal window; it goes
    // with this controller all the same.
    delete m_progressController.data();
}

QWidget* QMXDataMigrationSheetController::mainWindow() const
{
    return m_mainWindowController ? m_mainWindowController->window() : nullptr;
}

// Only the ID is kept, and the journal is looked up anew on each call. Null before a journal has
// come in, without a shared data model, or when the ID no longer leads to a QMJournal.
QMJournal* QMXDataMigrationSheetController::importedJournal() const
{
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!m_importedJournalID || !model)
        return nullptr;
    QMResult<platform::ManagedObject*> object = model->mainContext().existingObjectWithID(*m_importedJournalID);
    return object.ok() ? dynamic_cast<QMJournal*>(object.value()) : nullptr;
}

void QMXDataMigrationSheetController::presentOverJournalWindowController(
    platform::WindowController* controller, Completion completion)
{
    // A set m_completionBlock also counts as a running import, because m_mainWindowController is
    // already cleared while the summary is still on screen.
    if (m_mainWindowController || m_completionBlock || !controller) {
        if (completion)
            completion(platform::ModalResponseContinue);
        return;
    }
    m_completionBlock = std::move(completion);
    m_mainWindowController = controller;
    controller->showWindow();
    m_sheetOpen = true;
    const bool begun = beginSheet(controller->window(), [this](platform::ModalResponse response) {
        m_sheetOpen = false;
        checkForEndImportWithResponse(response);
    });
    if (!begun) {
        // Everything set above is taken back, so a later presentation is not mistaken for a second
        // one. The caller gets the same answer as for a refused presentation.
        m_sheetOpen = false;
        m_mainWindowController = nullptr;
        Completion refused = std::move(m_completionBlock);
        m_completionBlock = nullptr;
        if (refused)
            refused(platform::ModalResponseContinue);
    }
}

// A journal without a password container passes at once, and the hidden field is not looked at.
bool QMXDataMigrationSheetController::verifyPassword()
{
    if (!m_migrator->hasPasswordContainer())
        return true;
    return m_migrator->verifyPassword(m_passwordField->text());
}

void QMXDataMigrationSheetController::alertUserThatPasswordIsWrong()
{
    // The field has to be empty for the warning to be seen, since QLineEdit draws its placeholder
    // only when there is no text.
    m_passwordField->clear();
    QPalette palette = m_passwordField->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    m_passwordField->setPalette(palette);
    m_passwordField->setPlaceholderText(QLatin1Char(' ')
        + QMMainLocalizedString(
            QStringLiteral("Invalid Password"), QStringLiteral("Placeholder after a wrong legacy password")));
}

void QMXDataMigrationSheetController::controlTextDidChange()
{
    m_passwordField->setPalette(QPalette());
    m_passwordField->setPlaceholderText(QString());
}

void QMXDataMigrationSheetController::clickedImport()
{
    if (m_importing)
        return;
    if (!verifyPassword()) {
        alertUserThatPasswordIsWrong();
        return;
    }
    // Set before the sheet closes: its end handler calls checkForEndImportWithResponse, which with
    // m_importing still false would finish the whole run, clear the journal window and emit
    // migrationDidEnd before the progress sheet had begun.
    m_importing = true;
    closeSheetIfOpenWithResponse(platform::ModalResponseContinue);
    m_progressController->executeImportAndDisplayProgress();
}

void QMXDataMigrationSheetController::clickedDontImport()
{
    closeSheetIfOpenWithResponse(platform::ModalResponseCancel);
}

// Dismissing the sheet counts as declining, so the user is recorded as asked in this case too.
void QMXDataMigrationSheetController::reject()
{
    clickedDontImport();
}

// Both answers, Import and Don't Import, pass through here, so either one records that the user
// has been asked; a wrong password does not get this far. m_sheetOpen is cleared before endSheet,
// which makes a repeated call while the sheet is ending do nothing.
void QMXDataMigrationSheetController::closeSheetIfOpenWithResponse(platform::ModalResponse response)
{
    if (!m_sheetOpen)
        return;
    QMXPrefs::s().setPromptedForV1JournalImport(true);
    m_sheetOpen = false;
    endSheet(response);
}

// Called before the progress sheet ends, so that its end is no longer held back by m_importing. An
// outcome without a journal leaves an earlier ID in place.
void QMXDataMigrationSheetController::migrationDidFinish(const QMXLegacyMigrationOutcome& outcome)
{
    m_importing = false;
    if (outcome.journalID)
        m_importedJournalID = outcome.journalID;
}

void QMXDataMigrationSheetController::importCompletedWithResponse(platform::ModalResponse response)
{
    m_importing = false;
    checkForEndImportWithResponse(response);
}

void QMXDataMigrationSheetController::checkForEndImportWithResponse(platform::ModalResponse response)
{
    if (!m_importing)
        endImportWithResponse(response);
}

// Only OK with a window still there leads to the summary, and only Abort to the alert. Cancel,
// from declining or from a cancelled import, just clears the window and emits migrationDidEnd. The
// window is fetched first because m_mainWindowController is cleared on the way out.
void QMXDataMigrationSheetController::endImportWithResponse(platform::ModalResponse response)
{
    QWidget* window = mainWindow();
    if (response == platform::ModalResponseOK && window) {
        importPasswordIfNeededAndPossible();
        // The summary lives until its sheet has ended.
        auto* finished = new QMXDataMigrationFinishedSheetController(window);
        finished->importedEntriesCount = m_importedEntriesCount;
        finished->importedPhotosCount = m_importedPhotosCount;
        finished->ignoredDuplicateCount = m_ignoredDuplicatesCount;
        finished->entryErrors = m_importFailedURLs;
        // This controller may be destroyed while the summary is up; the handler then still
        // releases the summary and leaves the rest alone.
        const QPointer<QMXDataMigrationSheetController> self(this);
        const bool begun = finished->beginSheet(window, [self, finished](platform::ModalResponse) {
            finished->deleteLater();
            if (!self)
                return;
            // Moved out and cleared before the call: a moved-from std::function has no guaranteed
            // state, and a block left set would read as a running import.
            Completion completion = std::move(self->m_completionBlock);
            self->m_completionBlock = nullptr;
            if (completion)
                completion(platform::ModalResponseOK);
            // Checked again because the completion may have destroyed this controller.
            if (self) {
                self->closeSheetIfOpenWithResponse(platform::ModalResponseOK);
                emit self->migrationDidEnd();
            }
        });
        if (!begun)
            finished->deleteLater();
        m_mainWindowController = nullptr;
        return;
    }
    if (response == platform::ModalResponseAbort && m_importError && window)
        QMMPresentError(*m_importError, window);
    m_mainWindowController = nullptr;
    emit migrationDidEnd();
}

// An application-lock password that is already set is not replaced. The password comes from the
// migrator's verified one and not from the text field. A failed save is only logged, and the
// import still counts as finished.
void QMXDataMigrationSheetController::importPasswordIfNeededAndPossible()
{
    if (!m_lockPasswords || m_lockPasswords->haveLockPassword())
        return;
    if (!m_migrator->hasPasswordContainer())
        return;
    const QString password = m_migrator->verifiedPassword();
    if (password.isEmpty())
        return;
    const QMStatus saved = m_lockPasswords->adoptLockPassword(password, m_migrator->passwordHint());
    if (!saved.ok())
        QMXLogInfo("Error saving journal password to keychain for use as app locking password during v1 journal "
                   "migration (%@).",
            saved.error().description());
}

// ---- The progress sheet ----

QMX_DMDataImportProgressSheetController::QMX_DMDataImportProgressSheetController(
    QMXDataMigrationSheetController* migrationController)
    : platform::Sheet(migrationController)
    , m_migrationController(migrationController)
    , m_description(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QMMainLocalizedString(QStringLiteral("Cancel")), this))
{
    setObjectName(QStringLiteral("QMX_DMDataImportProgressSheetController"));
    auto* title = new QLabel(QMMainLocalizedString(QStringLiteral("Importing Quillmark Classic journal…"),
                                 QStringLiteral("Title of the legacy import progress")),
        this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(360);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_description, 1);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(m_bar);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { clickedCancel(); });
    updateUIProperties();
}

QMX_DMDataImportProgressSheetController::~QMX_DMDataImportProgressSheetController()
{
    stopObserving();
}

void QMX_DMDataImportProgressSheetController::executeImportAndDisplayProgress()
{
    QMXDataMigrationSheetController* controller = m_migrationController;
    if (!controller)
        return;
    beginSheet(controller->mainWindow(), [controller = QPointer(controller)](platform::ModalResponse response) {
        if (controller)
            controller->importCompletedWithResponse(response);
    });
    // The progress and its observer are in place before importJournal starts, so the first changes
    // are not missed.
    m_progressObject = controller->migrator().createProgress();
    // The progress changes on the import's thread; the sheet follows on
    // the main queue.
    const std::weak_ptr<int> alive = m_alive;
    // A block may still be queued when the sheet is destroyed. It holds no owning reference, and
    // both the token and the pointer are tested on the main queue, where the sheet lives, so a
    // late block does nothing.
    const QPointer<QMX_DMDataImportProgressSheetController> self(this);
    m_observation = m_progressObject->observeFractionCompleted([alive, self](double) {
        platform::DispatchQueue::main().async([alive, self] {
            if (!alive.expired() && self)
                self->updateUIProperties();
        });
    });
    updateUIProperties();
    controller->migrator().importJournal([alive, self](QMXLegacyMigrationOutcome outcome) {
        platform::DispatchQueue::main().async([alive, self, outcome = std::move(outcome)]() mutable {
            if (!alive.expired() && self)
                self->migrationFinished(std::move(outcome));
        });
    });
}

// Turns the outcome into the response that steers endImportWithResponse. Failed entries alone do
// not make the import a failure: with 10 entry files of which 2 failed, the some-entries-failed
// error still answers OK, and the 2 files go to the summary with their errors. Any other error
// except the user's cancelling answers Abort.
void QMX_DMDataImportProgressSheetController::migrationFinished(QMXLegacyMigrationOutcome outcome)
{
    QMXDataMigrationSheetController* controller = m_migrationController;
    if (!controller)
        return;
    controller->migrationDidFinish(outcome);
    platform::ModalResponse response = platform::ModalResponseOK;
    const bool partial = outcome.error
        && outcome.error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterSomeEntriesFailedError);
    if (outcome.error && outcome.error->is(QMCocoaErrorDomain, QMUserCancelledError)) {
        response = platform::ModalResponseCancel;
    } else if (!outcome.error || partial) {
        controller->m_importedEntriesCount = controller->migrator().importedEntryCount();
        controller->m_importedPhotosCount = controller->migrator().importedPhotoCount();
        controller->m_importFailedURLs = partial ? outcome.failedURLs : QHash<QUrl, QMError>();
        controller->m_ignoredDuplicatesCount = partial ? outcome.ignoredDuplicateCount : 0;
    } else {
        controller->m_importError = outcome.error;
        response = platform::ModalResponseAbort;
    }
    // The last reading has to come before stopObserving, which drops the progress object; without
    // one updateUIProperties would show 0%.
    updateUIProperties();
    stopObserving();
    // Comes last, because ending the sheet leads to endImportWithResponse, which reads the results
    // stored above.
    endSheetWithResponse(response);
}

void QMX_DMDataImportProgressSheetController::stopObserving()
{
    m_observation.reset();
    m_progressObject.reset();
}

void QMX_DMDataImportProgressSheetController::updateUIProperties()
{
    m_importProgress = m_progressObject ? m_progressObject->fractionCompleted() : 0;
    m_localizedProgressDescription
        = QMMainLocalizedString(QStringLiteral("%1% completed"), QStringLiteral("Progress of the legacy import"))
              .arg(int(std::floor(m_importProgress * 100)));
    m_bar->setValue(int(std::lround(m_importProgress * 1000)));
    m_description->setText(m_localizedProgressDescription);
}

// Only asks the migration to stop. The sheet stays until the outcome arrives, which may still be a
// finished import if the request came too late. Before the start and after the end there is no
// progress object and nothing happens.
void QMX_DMDataImportProgressSheetController::clickedCancel()
{
    if (m_progressObject)
        m_progressObject->cancel();
}

// Dismissing the sheet must not close it while the import is still running, so it becomes a
// request to cancel.
void QMX_DMDataImportProgressSheetController::reject()
{
    clickedCancel();
}

void QMX_DMDataImportProgressSheetController::endSheetWithResponse(platform::ModalResponse response)
{
    endSheet(response);
}
