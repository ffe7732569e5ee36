// History replay fixtures: a small model, file stores with history and remote-change notifications,
// and a replay host.
#include "HistoryReplayTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>

using namespace platform;
using namespace std::chrono_literals;

namespace historyreplay {

// Builds the two sides of a replay test over one SQLite file: a TestHost with a coordinator and
// main context, and a Writer with a coordinator and private-queue context of its own. Both open
// the file through addStore with the same model and options, so the Writer's saves land in the
// history that the host's coordinator reads. A test loads a note on the host's side, edits it
// through the Writer and watches the title change when a merge arrives.
const ManagedObjectModel& noteModel()
{
    static const ManagedObjectModel model = [] {
        QMResult<ManagedObjectModel> loaded = modelFromJSON(QByteArray(R"json({
          "format": 1, "name": "HistoryReplay",
          "entities": [{"name": "Note", "attributes": [{"name": "title", "type": "string"}]}]
        })json"));
        // The lambda runs once, so a parse error is reported once and the empty model is then kept
        // for every later call.
        if (!loaded) {
            ADD_FAILURE() << loaded.error().description().toStdString();
            return ManagedObjectModel();
        }
        return *loaded;
    }();
    return model;
}

QString newStorePath(const char* label)
{
    return QDir(testsupport::makeScratchDirectory(QString::fromLatin1(label))).filePath(QStringLiteral("Notes.sqlite"));
}

QVariantMap historyOptions()
{
    return { { NSPersistentHistoryTrackingKey, true },
        { NSPersistentStoreRemoteChangeNotificationPostOptionKey, true } };
}

bool addStore(PersistentStoreCoordinator& coordinator, const QString& path)
{
    QMResult<std::shared_ptr<PersistentStore>> store
        = coordinator.addPersistentStore(SQLiteStoreType, path, historyOptions());
    // The streamed message is evaluated when the check fails, so error() is not called on a store
    // that opened.
    EXPECT_TRUE(store.ok()) << store.error().description().toStdString();
    return store.ok();
}

QString ownBundleID()
{
    return HistoryRecorder::processBundleIdentifier();
}

TestHost::TestHost(const QString& storePath, QString bundleIdentifier)
    : m_coordinator(noteModel())
    , m_bundleIdentifier(std::move(bundleIdentifier))
{
    // An empty path gives a host without any store, which the tests use for the cases where no
    // token can be found.
    if (!storePath.isEmpty())
        addStore(m_coordinator, storePath);
    m_mainContext = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::MainQueue);
}

std::unique_ptr<QMManagedObjectContext> TestHost::contextWithConcurrencyType(ManagedObjectContextConcurrencyType type)
{
    auto context = std::make_unique<QMManagedObjectContext>(type);
    context->setPersistentStoreCoordinator(&m_coordinator);
    return context;
}

Writer::Writer(const QString& storePath)
    : m_coordinator(noteModel())
{
    addStore(m_coordinator, storePath);
    m_context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    m_context->setPersistentStoreCoordinator(&m_coordinator);
}

ManagedObjectID Writer::insertNote(const QString& title)
{
    ManagedObjectID id;
    // A failed ASSERT in this block returns from the lambda and not from insertNote, which then
    // hands back a default object ID.
    m_context->performAndWait([&] {
        ManagedObject* note = m_context->insertNewObjectForEntityForName(QStringLiteral("Note"));
        note->setValueForKey(QStringLiteral("title"), title);
        const QMStatus saved = m_context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
        // Read after the save, so that the caller gets the ID the stored note has and can look it
        // up through another coordinator.
        id = note->objectID();
    });
    return id;
}

PersistentHistoryToken Writer::setTitle(const ManagedObjectID& id, const QString& title)
{
    m_context->performAndWait([&] {
        QMResult<ManagedObject*> note = m_context->existingObjectWithID(id);
        ASSERT_TRUE(note.ok()) << note.error().description().toStdString();
        (*note)->setValueForKey(QStringLiteral("title"), title);
        const QMStatus saved = m_context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
    return m_coordinator.currentPersistentHistoryToken().value_or(PersistentHistoryToken());
}

ManagedObject* loadNote(ManagedObjectContext& mainContext, const ManagedObjectID& id)
{
    QMResult<ManagedObject*> note = mainContext.existingObjectWithID(id);
    EXPECT_TRUE(note.ok()) << note.error().description().toStdString();
    return note.ok() ? *note : nullptr;
}

QString titleOf(ManagedObject* note)
{
    return note ? note->valueForKey(QStringLiteral("title")).toString() : QStringLiteral("<no note>");
}

bool waitForQueue(ManagedObjectContext& context)
{
    // Shared with the block rather than captured by reference: if the wait times out, the block
    // may still run after this function has returned.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    context.perform([reached] { reached->store(true); });
    return runMainQueueUntil([&] { return reached->load(); }, 60s);
}

} // namespace historyreplay
