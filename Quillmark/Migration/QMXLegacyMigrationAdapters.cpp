// The application's legacy migrations and lock password store behind the migration sheet's
// interfaces.
#include "Quillmark/Migration/QMXLegacyMigrationAdapters.h"

#include "Quillmark/Migration/QMXDataMigrator1_to_2.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/services/Legacy/QMv1SecureKeyContainer.h"

namespace {

class MigratorMigration : public QMXLegacyMigration {
public:
    explicit MigratorMigration(std::shared_ptr<QMXDataMigrator1_to_2> migrator)
        : m_migrator(std::move(migrator))
    {
    }
    bool hasPasswordContainer() const override { return m_migrator->masterKeyContainer() != nullptr; }
    bool verifyPassword(const QString& password) override
    {
        const std::shared_ptr<QMv1SecureKeyContainer> container = m_migrator->masterKeyContainer();
        return !container || container->verifyPassword(password);
    }
    QString verifiedPassword() const override
    {
        const std::shared_ptr<QMv1SecureKeyContainer> container = m_migrator->masterKeyContainer();
        return container ? container->verifiedPassword() : QString();
    }
    QString passwordHint() const override
    {
        const std::shared_ptr<QMv1SecureKeyContainer> container = m_migrator->masterKeyContainer();
        return container ? container->passwordHint() : QString();
    }
    std::shared_ptr<QMNSProgress> createProgress() override { return m_migrator->createProgress(); }
    void importJournal(Completion completion) override
    {
        m_migrator->importJournalFromVersion1WithCompletion(
            [completion = std::move(completion)](
                const std::optional<platform::ManagedObjectID>& journalID, const std::optional<QMError>& error) {
                QMXLegacyMigrationOutcome outcome;
                outcome.journalID = journalID;
                outcome.error = error;
                if (error
                    && error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterSomeEntriesFailedError)) {
                    const QMap<QUrl, QMError> failed = QMJournalPackageImporter::failingURLsOfError(*error);
                    for (auto it = failed.begin(); it != failed.end(); ++it)
                        outcome.failedURLs.insert(it.key(), it.value());
                    outcome.ignoredDuplicateCount
                        = qint64(QMJournalPackageImporter::ignoredDuplicateCountOfError(*error));
                }
                completion(std::move(outcome));
            });
    }
    qint64 importedEntryCount() const override { return qint64(m_migrator->importedEntryCount()); }
    qint64 importedPhotoCount() const override { return qint64(m_migrator->importedPhotoCount()); }

private:
    std::shared_ptr<QMXDataMigrator1_to_2> m_migrator;
};

} // namespace

std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfDefaultJournal()
{
    std::shared_ptr<QMXDataMigrator1_to_2> migrator = QMXDataMigrator1_to_2::migratorWithDefaultV1Journal();
    if (!migrator)
        return nullptr;
    return std::make_unique<MigratorMigration>(std::move(migrator));
}

std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfPackage(const QUrl& url)
{
    return std::make_unique<MigratorMigration>(QMXDataMigrator1_to_2::migratorWithV1JournalURL(url));
}

namespace {

// The lock's passcode manager: it stores a salted slow hash, and never
// writes over a keychain it cannot read.
class PasscodeManagerPasswords : public QMXLockPasswordStore {
public:
    explicit PasscodeManagerPasswords(QMXAppPasscodeManager& manager)
        : m_manager(manager)
    {
    }
    bool haveLockPassword() const override { return m_manager.haveLockPassword(); }
    QMStatus adoptLockPassword(const QString& password, const QString& hint) override
    {
        return m_manager.adoptLockPasswordIfNone(
            password, hint.isEmpty() ? std::nullopt : std::optional<QString>(hint));
    }

private:
    QMXAppPasscodeManager& m_manager;
};

} // namespace

std::shared_ptr<QMXLockPasswordStore> QMXApplicationLockPasswordStore()
{
    QMXAppPasscodeManager* manager = QMXAppLockingManager::sharedInstance().passcodeManager();
    if (!manager)
        return nullptr;
    return std::make_shared<PasscodeManagerPasswords>(*manager);
}
