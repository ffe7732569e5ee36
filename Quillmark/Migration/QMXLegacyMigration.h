#pragma once
// What the migration sheet needs of a legacy journal migration and of the
// application lock, as two small interfaces: the sheet is written once
// against them, the application hands it the legacy migrator and the lock's
// password store behind them (QMXLegacyMigrationAdapters.h), and tests hand
// it fakes.

#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// How one import ended, as the migrator reports it.
struct QMXLegacyMigrationOutcome {
    // The receiving journal, when there is one (for every outcome).
    std::optional<platform::ManagedObjectID> journalID;
    // None when every entry came in.
    std::optional<QMError> error;
    // From a partial failure's information: each failed entry file's error
    // and the number of skipped duplicates.
    QHash<QUrl, QMError> failedURLs;
    qint64 ignoredDuplicateCount = 0;
};

class QMXLegacyMigration {
public:
    using Completion = std::function<void(QMXLegacyMigrationOutcome outcome)>;
    virtual ~QMXLegacyMigration() = default;

    // Whether the legacy journal is locked by a password.
    virtual bool hasPasswordContainer() const = 0;
    // Whether the password opens the journal; a good one is kept.
    virtual bool verifyPassword(const QString& password) = 0;
    virtual QString verifiedPassword() const = 0;
    virtual QString passwordHint() const = 0;

    // A new progress of the migration, made before the import starts.
    virtual std::shared_ptr<QMNSProgress> createProgress() = 0;
    // Runs the import; the completion may come on any thread.
    virtual void importJournal(Completion completion) = 0;
    virtual qint64 importedEntryCount() const = 0;
    virtual qint64 importedPhotoCount() const = 0;
};

// The application lock's password, as far as a migration may set it.
class QMXLockPasswordStore {
public:
    virtual ~QMXLockPasswordStore() = default;
    virtual bool haveLockPassword() const = 0;
    // Stores the password (as a salted hash) with its hint and installs it
    // as the lock password; only the lock password is set, whether locking
    // is on stays as it was.
    virtual QMStatus adoptLockPassword(const QString& password, const QString& hint) = 0;
};
