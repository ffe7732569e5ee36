// The legacy journal migrator: where the entries land (the empty store's
// fresh "Journal", else a journal named after the package, numbered when
// taken), an unusable package reported before the store is touched, the
// password container, progress and cancellation.

#include "Quillmark/Migration/QMXDataMigrator1_to_2.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/services/Legacy/tests/LegacyPackageFixture.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"

#include <gtest/gtest.h>

#include <future>

using namespace legacytest;

namespace {

class QMXDataMigrator1_to_2Test : public ::testing::Test {
protected:
    QMXDataMigrator1_to_2Test()
        : m_directory(testsupport::makeScratchDirectory(QStringLiteral("migrator")))
        , m_previous(QMDataModel::sharedDataModel())
    {
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            if (prefs)
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_model = std::make_shared<QMDataModel>();
        EXPECT_TRUE(
            m_model->prepareStoreAtURL(QUrl::fromLocalFile(m_directory + QStringLiteral("/Quillmark.sqlite"))).ok());
        QMDataModel::setSharedDataModel(m_model);
    }
    ~QMXDataMigrator1_to_2Test() override { QMDataModel::setSharedDataModel(m_previous); }

    QMManagedObjectContext& context() { return m_model->mainContext(); }

    QStringList journalNames()
    {
        context().reset();
        QStringList names;
        for (QMJournal* journal : QMJournal::allJournalsInContext(context()))
            names.append(journal->name());
        names.sort();
        return names;
    }
    qsizetype entriesIn(const QString& journalName)
    {
        context().reset();
        QMJournal* journal = QMJournal::existingJournalWithName(journalName, context());
        return journal ? journal->entries().size() : -1;
    }
    // A journal with one entry, so the store is not fresh.
    void addEntryInJournal(const QString& name)
    {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(name, context());
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("already here"));
        ASSERT_TRUE(context().save().ok());
    }

    struct Result {
        std::optional<platform::ManagedObjectID> journalID;
        std::optional<QMError> error;
    };
    Result migrate(const std::shared_ptr<QMXDataMigrator1_to_2>& migrator)
    {
        auto done = std::make_shared<std::promise<Result>>();
        migrator->importJournalFromVersion1WithCompletion(
            [done](const std::optional<platform::ManagedObjectID>& id, const std::optional<QMError>& error) {
                done->set_value({ id, error });
            });
        std::future<Result> future = done->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return future.get();
    }
    static void addEntries(const PackageBuilder& package, int count)
    {
        for (int n = 1; n <= count; ++n)
            package.addEntry(hexID(n), QStringLiteral("Old entry %1").arg(n), utc(2012, 1, 1).addDays(n));
    }

    QString m_directory;
    std::shared_ptr<QMDataModel> m_previous;
    std::shared_ptr<QMDataModel> m_model;
};

TEST_F(QMXDataMigrator1_to_2Test, there_is_no_version_1_application_to_ask)
{
    EXPECT_FALSE(QMXDataMigrator1_to_2::journalURLForImporting().has_value());
    EXPECT_EQ(QMXDataMigrator1_to_2::migratorWithDefaultV1Journal(), nullptr);
}

TEST_F(QMXDataMigrator1_to_2Test, names_the_receiving_journal_by_what_the_store_holds)
{
    struct Case {
        const char* what;
        QStringList existing; // journals holding one entry each
        QString receiving;
        QStringList journalsAfter;
    };
    const Case cases[] = {
        { "an empty store: the default journal is replaced", {}, QStringLiteral("Journal"),
            { QStringLiteral("Journal") } },
        { "a store with entries: named after the package", { QStringLiteral("Work") }, QStringLiteral("Travel"),
            { QStringLiteral("Travel"), QStringLiteral("Work") } },
        { "the package's name taken", { QStringLiteral("Travel") }, QStringLiteral("Travel 2"),
            { QStringLiteral("Travel"), QStringLiteral("Travel 2") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_directory = testsupport::makeScratchDirectory(QStringLiteral("migrator-case"));
        m_model = std::make_shared<QMDataModel>();
        ASSERT_TRUE(
            m_model->prepareStoreAtURL(QUrl::fromLocalFile(m_directory + QStringLiteral("/Quillmark.sqlite"))).ok());
        QMDataModel::setSharedDataModel(m_model);
        if (c.existing.isEmpty()) {
            ASSERT_NE(QMJournal::defaultJournalInContext(context()), nullptr);
            saveIfPossible(context());
        }
        for (const QString& name : c.existing)
            addEntryInJournal(name);

        PackageBuilder package(QStringLiteral("Travel.quillmark"), QStringLiteral("migrator-package"));
        addEntries(package, 3);
        std::shared_ptr<QMXDataMigrator1_to_2> migrator
            = QMXDataMigrator1_to_2::migratorWithV1JournalURL(package.url());
        ASSERT_FALSE(migrator->validationError().has_value());
        EXPECT_EQ(migrator->masterKeyContainer(), nullptr) << "no password";
        const Result result = migrate(migrator);
        EXPECT_FALSE(result.error.has_value());
        ASSERT_TRUE(result.journalID.has_value());
        EXPECT_EQ(migrator->journalIDForImport(), result.journalID);
        EXPECT_EQ(migrator->importedEntryCount(), 3u);
        EXPECT_EQ(journalNames(), c.journalsAfter);
        EXPECT_EQ(entriesIn(c.receiving), 3);
        EXPECT_EQ(migrator->progress()->fractionCompleted(), 1.0);
    }
}

TEST_F(QMXDataMigrator1_to_2Test, an_unusable_package_is_reported_before_the_store_is_touched)
{
    QMJournal* original = QMJournal::defaultJournalInContext(context());
    ASSERT_NE(original, nullptr);
    saveIfPossible(context());
    const platform::ManagedObjectID originalID = original->objectID();
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("migrator-invalid"));
    const QString notAPackage = root + QStringLiteral("/Missing.quillmark");
    std::shared_ptr<QMXDataMigrator1_to_2> migrator
        = QMXDataMigrator1_to_2::migratorWithV1JournalURL(QUrl::fromLocalFile(notAPackage));
    ASSERT_NE(migrator, nullptr);
    ASSERT_TRUE(migrator->validationError().has_value());
    EXPECT_TRUE(migrator->validationError()->is(QMErrorDomain, QMErrorCode(4)));
    EXPECT_EQ(migrator->journalPackageFile(), nullptr);
    EXPECT_EQ(migrator->masterKeyContainer(), nullptr);

    const std::shared_ptr<QMNSProgress> progress = migrator->createProgress();
    bool called = false;
    migrator->importJournalFromVersion1WithCompletion(
        [&](const std::optional<platform::ManagedObjectID>& id, const std::optional<QMError>& error) {
            called = true;
            EXPECT_FALSE(id.has_value());
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, *migrator->validationError());
        });
    EXPECT_TRUE(called) << "at once, on the caller's thread";
    EXPECT_EQ(progress->fractionCompleted(), 1.0);
    EXPECT_EQ(journalNames(), QStringList { QMJournal::defaultJournalName() });
    const QList<QMJournal*> journals = QMJournal::allJournalsInContext(context());
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals.first()->objectID(), originalID) << "the default journal stays, not replaced by a new one";
    EXPECT_FALSE(journals.first()->importingValue());
    EXPECT_FALSE(QFileInfo::exists(notAPackage)) << "nothing is created where the package was looked for";
}

TEST_F(QMXDataMigrator1_to_2Test, exposes_the_password_container_and_passes_partial_failures_on)
{
    addEntryInJournal(QStringLiteral("Work"));
    PackageBuilder package(QStringLiteral("Secret.quillmark"), QStringLiteral("migrator-secret"));
    addEntries(package, 2);
    package.addRawEntry(QStringLiteral("DAMAGED"), "no property list");
    package.setPassword(QStringLiteral("letmein"), QStringLiteral("the usual"));

    std::shared_ptr<QMXDataMigrator1_to_2> migrator = QMXDataMigrator1_to_2::migratorWithV1JournalURL(package.url());
    std::shared_ptr<QMv1SecureKeyContainer> container = migrator->masterKeyContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->passwordHint(), QStringLiteral("the usual"));
    EXPECT_FALSE(container->verifyPassword(QStringLiteral("wrong")));
    EXPECT_TRUE(container->verifyPassword(QStringLiteral("letmein")));
    EXPECT_EQ(migrator->masterKeyContainer()->verifiedPassword(), QStringLiteral("letmein"));

    migrator->createProgress();
    const Result result = migrate(migrator);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_TRUE(result.error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterErrorCode(1)));
    const QMap<QUrl, QMError> failed = QMJournalPackageImporter::failingURLsOfError(*result.error);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.firstKey().toLocalFile().endsWith(QStringLiteral("/entries/DAMAGED.qmentry")));
    EXPECT_EQ(migrator->importedEntryCount(), 2u);
    EXPECT_EQ(entriesIn(QStringLiteral("Secret")), 2);
}

TEST_F(QMXDataMigrator1_to_2Test, cancelling_the_migration_progress_stops_the_importer)
{
    addEntryInJournal(QStringLiteral("Work"));
    PackageBuilder package(QStringLiteral("Long.quillmark"), QStringLiteral("migrator-cancel"));
    addEntries(package, 20);
    std::shared_ptr<QMXDataMigrator1_to_2> migrator = QMXDataMigrator1_to_2::migratorWithV1JournalURL(package.url());
    std::shared_ptr<QMNSProgress> progress = migrator->createProgress();
    progress->cancel(); // before the importer's child exists: it is cancelled when added
    const Result result = migrate(migrator);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_TRUE(result.error->is(QMCocoaErrorDomain, QMUserCancelledError));
    EXPECT_EQ(entriesIn(QStringLiteral("Long")), 0);
    EXPECT_LT(progress->fractionCompleted(), 1.0);
}

} // namespace
