// Stand-in until the legacy journal migrator and the lock's password store
// are merged: no legacy application exists here, so its own journal is never
// found; a chosen package fails to import with the migrator's own error, and
// there is no lock password store, so no password is adopted.
#include "Quillmark/QMXLegacyMigrationAdapters.h"

#include "QMCore/Journals/QMJournal.h"

namespace {

class UnreadablePackage : public QMXLegacyMigration {
public:
    bool hasPasswordContainer() const override { return false; }
    bool verifyPassword(const QString&) override { return true; }
    QString verifiedPassword() const override { return {}; }
    QString passwordHint() const override { return {}; }
    std::shared_ptr<QMNSProgress> createProgress() override { return m_progress; }
    void importJournal(Completion completion) override
    {
        m_progress->setCompletedUnitCount(1);
        QMXLegacyMigrationOutcome outcome;
        outcome.error = QMError::withDescription(QMErrorDomain, 3,
                                                 QStringLiteral("Old Quillmark v1 journal package had some sort of "
                                                                "unknown problem."));
        completion(outcome);
    }
    qint64 importedEntryCount() const override { return 0; }
    qint64 importedPhotoCount() const override { return 0; }

private:
    std::shared_ptr<QMNSProgress> m_progress = std::make_shared<QMNSProgress>(1);
};

} // namespace

std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfDefaultJournal()
{
    return nullptr;
}

std::unique_ptr<QMXLegacyMigration> QMXLegacyMigrationOfPackage(const QUrl&)
{
    return std::make_unique<UnreadablePackage>();
}

std::shared_ptr<QMXLockPasswordStore> QMXApplicationLockPasswordStore()
{
    return nullptr;
}
