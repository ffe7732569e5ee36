// The legacy migration sheet: the password prompt, Import and Don't Import,
// the progress sheet and its Cancel, the ending for each outcome (summary,
// error alert, nothing), a refused second presentation, and the legacy
// password adopted as the lock password.

#include "Quillmark/Migration/tests/ImportTestFixture.h"

#include "Quillmark/Migration/QMXDataMigrationErrorsSheetController.h"
#include "Quillmark/Migration/QMXDataMigrationFinishedSheetController.h"
#include "Quillmark/Migration/QMXDataMigrationSheetController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Journals/QMErrorDomain.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"

#include "platform/ui/Alert.h"
#include "platform/ui/WindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace importuitest;

namespace {

struct MigrationRecord {
    int imports = 0;
    QStringList triedPasswords;
    QMXLegacyMigration::Completion completion;
    std::shared_ptr<QMNSProgress> progress;
};

class FakeMigration : public QMXLegacyMigration {
public:
    FakeMigration(std::shared_ptr<MigrationRecord> record, QString password = {}, QString hint = {})
        : m_record(std::move(record))
        , m_password(std::move(password))
        , m_hint(std::move(hint))
    {
    }
    bool hasPasswordContainer() const override { return !m_password.isEmpty(); }
    bool verifyPassword(const QString& password) override
    {
        m_record->triedPasswords.append(password);
        if (password != m_password)
            return false;
        m_verified = password;
        return true;
    }
    QString verifiedPassword() const override { return m_verified; }
    QString passwordHint() const override { return m_hint; }
    std::shared_ptr<QMNSProgress> createProgress() override
    {
        m_record->progress = std::make_shared<QMNSProgress>(1);
        return m_record->progress;
    }
    void importJournal(Completion completion) override
    {
        ++m_record->imports;
        m_record->completion = std::move(completion);
    }
    qint64 importedEntryCount() const override { return 5; }
    qint64 importedPhotoCount() const override { return 2; }

private:
    std::shared_ptr<MigrationRecord> m_record;
    QString m_password;
    QString m_hint;
    QString m_verified;
};

class FakeLockPasswords : public QMXLockPasswordStore {
public:
    bool haveLockPassword() const override { return have; }
    QMStatus adoptLockPassword(const QString& password, const QString& hint) override
    {
        adopted.append({ password, hint });
        if (fails)
            return QMError::fromRecord(
                QStringLiteral("test"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("keychain locked") } });
        have = true;
        return {};
    }
    bool have = false;
    bool fails = false;
    QList<std::pair<QString, QString>> adopted;
};

class WindowHolder : public platform::WindowController {
public:
    explicit WindowHolder(platform::Window* given) { setWindow(given); }
};

class MigrationSheet : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        QMXPrefs::s().setPromptedForV1JournalImport(false);
        holder = std::make_unique<WindowHolder>(new platform::Window);
        holder->window()->resize(900, 600);
        holder->window()->show();
        settle();
    }
    void TearDown() override
    {
        delete sheet.data();
        holder.reset();
        ImportFixture::TearDown();
    }
    QMXDataMigrationSheetController& present(const QString& password = {}, const QString& hint = {})
    {
        sheet = new QMXDataMigrationSheetController(std::make_unique<FakeMigration>(record, password, hint), lock);
        QObject::connect(sheet, &QMXDataMigrationSheetController::migrationDidEnd, [this] { ++runsEnded; });
        sheet->presentOverJournalWindowController(
            holder.get(), [this](platform::ModalResponse code) { responses.append(code); });
        settle();
        return *sheet;
    }
    QWidget* attached() const { return platform::SheetPresenter::attachedSheet(holder->window()); }
    void finishImport(QMXLegacyMigrationOutcome outcome)
    {
        ASSERT_TRUE(record->completion);
        record->completion(std::move(outcome));
        settle();
    }
    static QMError error(const QString& domain, int code)
    {
        return QMError::fromRecord(domain, code, { { QMLocalizedDescriptionKey, QStringLiteral("It went wrong") } });
    }

    std::unique_ptr<WindowHolder> holder;
    QPointer<QMXDataMigrationSheetController> sheet;
    std::shared_ptr<MigrationRecord> record = std::make_shared<MigrationRecord>();
    std::shared_ptr<FakeLockPasswords> lock = std::make_shared<FakeLockPasswords>();
    QList<platform::ModalResponse> responses;
    int runsEnded = 0;
};

TEST_F(MigrationSheet, a_journal_without_password_imports_at_once_and_ends_with_the_summary)
{
    QMXDataMigrationSheetController& migration = present();
    EXPECT_EQ(attached(), &migration);
    EXPECT_FALSE(migration.passwordField()->isVisibleTo(&migration));
    EXPECT_FALSE(migration.passwordFieldLabel()->isVisibleTo(&migration));
    QTest::mouseClick(migration.importButton(), Qt::LeftButton);
    QTest::mouseClick(migration.importButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(record->imports, 1) << "a second click starts no second import";
    EXPECT_TRUE(QMXPrefs::s().promptedForV1JournalImport());
    EXPECT_EQ(attached(), migration.progressController());
    EXPECT_TRUE(migration.importing());

    record->progress->setCompletedUnitCount(1);
    settle();
    EXPECT_EQ(migration.progressController()->progressBar()->value(), 1000);
    EXPECT_EQ(migration.progressController()->localizedProgressDescription(), QStringLiteral("100% completed"));

    finishImport({});
    auto* finished = qobject_cast<QMXDataMigrationFinishedSheetController*>(attached());
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->importFinishedLabel()->text(), QStringLiteral("5 entries and 2 photos have been imported."));
    EXPECT_TRUE(responses.isEmpty()) << "the presenter hears once the summary is closed";
    QTest::mouseClick(finished->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(responses, (QList<platform::ModalResponse> { platform::ModalResponseOK }));
    EXPECT_EQ(runsEnded, 1);
    EXPECT_EQ(migration.mainWindowController(), nullptr);
}

TEST_F(MigrationSheet, a_wrong_password_keeps_the_sheet_with_a_red_invalid_placeholder)
{
    QMXDataMigrationSheetController& migration = present(QStringLiteral("secret"));
    EXPECT_TRUE(migration.passwordField()->isVisibleTo(&migration));
    QTest::keyClicks(migration.passwordField(), QStringLiteral("guess"));
    QTest::mouseClick(migration.importButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(record->triedPasswords, QStringList { "guess" });
    EXPECT_EQ(record->imports, 0);
    EXPECT_EQ(attached(), &migration);
    EXPECT_TRUE(migration.passwordField()->text().isEmpty());
    EXPECT_EQ(migration.passwordField()->placeholderText(), QStringLiteral(" Invalid Password"));
    EXPECT_EQ(migration.passwordField()->palette().color(QPalette::PlaceholderText), QColor(Qt::red));
    EXPECT_FALSE(QMXPrefs::s().promptedForV1JournalImport());
    // Typing again takes the warning away; the right password imports.
    QTest::keyClicks(migration.passwordField(), QStringLiteral("secret"));
    EXPECT_TRUE(migration.passwordField()->placeholderText().isEmpty());
    QTest::mouseClick(migration.importButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(record->imports, 1);
}

TEST_F(MigrationSheet, cancelling_the_import_closes_the_progress_and_shows_nothing_more)
{
    QMXDataMigrationSheetController& migration = present();
    QTest::mouseClick(migration.importButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(migration.progressController()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(record->progress->isCancelled());
    EXPECT_EQ(attached(), migration.progressController()) << "the sheet waits for the importer to stop";
    QMXLegacyMigrationOutcome cancelled;
    cancelled.error = error(QMCocoaErrorDomain, QMUserCancelledError);
    finishImport(cancelled);
    EXPECT_EQ(attached(), nullptr);
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_EQ(runsEnded, 1);
    EXPECT_TRUE(lock->adopted.isEmpty());
}

TEST_F(MigrationSheet, declining_closes_with_nothing_imported)
{
    QMXDataMigrationSheetController& migration = present();
    QTest::mouseClick(migration.dontImportButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(attached(), nullptr);
    EXPECT_EQ(record->imports, 0);
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_EQ(runsEnded, 1);
    EXPECT_TRUE(QMXPrefs::s().promptedForV1JournalImport());
}

TEST_F(MigrationSheet, a_failed_import_shows_its_error_and_a_partial_one_the_summary)
{
    const struct {
        const char* name;
        QMError error;
        bool summary;
    } cases[] = {
        { "other_error", error(QMErrorDomain, 3), false },
        { "partial", error(QMJournalPackageImporterDomain, 1), true },
    };
    for (const auto& c : cases) {
        record = std::make_shared<MigrationRecord>();
        responses.clear();
        QMXDataMigrationSheetController& migration = present();
        QTest::mouseClick(migration.importButton(), Qt::LeftButton);
        settle();
        QMXLegacyMigrationOutcome outcome;
        outcome.error = c.error;
        outcome.failedURLs.insert(QUrl::fromLocalFile(QStringLiteral("/p/entries/X.qmentry")), error("e", 2));
        outcome.ignoredDuplicateCount = 2;
        finishImport(outcome);
        if (c.summary) {
            auto* finished = qobject_cast<QMXDataMigrationFinishedSheetController*>(attached());
            ASSERT_NE(finished, nullptr) << c.name;
            EXPECT_EQ(finished->importFinishedLabel()->text(),
                QStringLiteral("5 entries and 2 photos have been imported. 2 additional duplicate entries were "
                               "detected and not imported. 1 entry had errors and could not be imported."));
            EXPECT_TRUE(finished->showErrorsButton()->isVisibleTo(finished));
            // Show Errors also counts as done for the presenter.
            QTest::mouseClick(finished->showErrorsButton(), Qt::LeftButton);
            settle();
            EXPECT_EQ(responses, (QList<platform::ModalResponse> { platform::ModalResponseOK })) << c.name;
            auto* errors = qobject_cast<QMXDataMigrationErrorsSheetController*>(attached());
            ASSERT_NE(errors, nullptr);
            errors->clickedDontSave();
        } else {
            auto* alert = qobject_cast<platform::Alert*>(attached());
            ASSERT_NE(alert, nullptr) << c.name;
            EXPECT_EQ(alert->messageText(), QStringLiteral("It went wrong"));
            EXPECT_TRUE(responses.isEmpty()) << c.name;
            alert->buttons().first()->click();
        }
        settle();
        EXPECT_EQ(attached(), nullptr) << c.name;
        delete sheet.data();
    }
}

TEST_F(MigrationSheet, a_second_presentation_answers_minus_1002_at_once)
{
    QMXDataMigrationSheetController& migration = present();
    QList<platform::ModalResponse> second;
    migration.presentOverJournalWindowController(
        holder.get(), [&](platform::ModalResponse code) { second.append(code); });
    EXPECT_EQ(second, (QList<platform::ModalResponse> { platform::ModalResponseContinue }));
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_EQ(attached(), &migration);
}

TEST_F(MigrationSheet, the_legacy_password_becomes_the_lock_password_only_when_none_is_set)
{
    const struct {
        const char* name;
        bool haveOne;
        bool fails;
        int adopted;
    } cases[] = {
        { "none_set", false, false, 1 },
        { "already_set", true, false, 0 },
        { "keychain_fails", false, true, 1 },
    };
    for (const auto& c : cases) {
        record = std::make_shared<MigrationRecord>();
        lock = std::make_shared<FakeLockPasswords>();
        lock->have = c.haveOne;
        lock->fails = c.fails;
        responses.clear();
        QMXDataMigrationSheetController& migration = present(QStringLiteral("old pass"), QStringLiteral("the usual"));
        QTest::keyClicks(migration.passwordField(), QStringLiteral("old pass"));
        QTest::mouseClick(migration.importButton(), Qt::LeftButton);
        settle();
        finishImport({});
        ASSERT_EQ(lock->adopted.size(), c.adopted) << c.name;
        if (c.adopted) {
            EXPECT_EQ(lock->adopted.first().first, QStringLiteral("old pass"));
            EXPECT_EQ(lock->adopted.first().second, QStringLiteral("the usual"));
        }
        // A keychain failure does not undo the import.
        auto* finished = qobject_cast<QMXDataMigrationFinishedSheetController*>(attached());
        ASSERT_NE(finished, nullptr) << c.name;
        finished->clickedOK();
        settle();
        EXPECT_EQ(responses, (QList<platform::ModalResponse> { platform::ModalResponseOK })) << c.name;
        delete sheet.data();
    }
}

} // namespace
