#pragma once
// Fixtures for the history-replay tests: a small model, file stores opened
// with history and remote-change notifications, and a data-model stand-in
// that hosts a replay.

#include "core/model/History/QMHistoryReplayHost.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace historyreplay {

// One entity "Note" with a string "title".
const platform::ManagedObjectModel& noteModel();

// A new store file path in a scratch directory.
QString newStorePath(const char* label);

QVariantMap historyOptions();

// Opens `path` on `coordinator`; fails the test when it cannot.
bool addStore(platform::PersistentStoreCoordinator& coordinator, const QString& path);

// The bundle identifier this process's saves are recorded under.
QString ownBundleID();

// A data model as replay sees it: its own coordinator and main context.
class TestHost : public QMHistoryReplayHost {
public:
    TestHost(const QString& storePath, QString bundleIdentifier);

    platform::PersistentStoreCoordinator& coordinator() override { return m_coordinator; }
    platform::ManagedObjectContext& mainContext() override { return *m_mainContext; }
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType type) override;
    QString mainBundleIdentifier() const override { return m_bundleIdentifier; }

private:
    platform::PersistentStoreCoordinator m_coordinator;
    std::unique_ptr<QMManagedObjectContext> m_mainContext;
    QString m_bundleIdentifier;
};

// Another writer on the same store file (this process, own coordinator).
class Writer {
public:
    explicit Writer(const QString& storePath);
    // Inserts a note and saves; its object ID.
    platform::ManagedObjectID insertNote(const QString& title);
    // Sets the note's title and saves; the store's token after the save.
    platform::PersistentHistoryToken setTitle(const platform::ManagedObjectID& id, const QString& title);
    platform::PersistentStoreCoordinator& coordinator() { return m_coordinator; }

private:
    platform::PersistentStoreCoordinator m_coordinator;
    std::unique_ptr<platform::ManagedObjectContext> m_context;
};

// Loads the note into the main context (so that it holds a snapshot that
// only a merge can refresh). Main thread.
platform::ManagedObject* loadNote(platform::ManagedObjectContext& mainContext, const platform::ManagedObjectID& id);

QString titleOf(platform::ManagedObject* note);

// Runs the main queue until every block queued on `context` so far has run.
bool waitForQueue(platform::ManagedObjectContext& context);

} // namespace historyreplay
