// The coordinator tests' fresh coordinator on the journal model, with row insert and read-back
// helpers.
#include "StoreTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace platform;

namespace storetest {

// Gives the coordinator tests their models and short calls that work on a coordinator the caller
// owns. The models are built once and shared, while each store path lies in a scratch directory. A
// helper that fails records a test failure and returns an empty value instead of stopping the
// test, so callers check the result where they depend on it.
const ManagedObjectModel& journalModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(testgraph::journalModelJSON());
    return model;
}

const ManagedObjectModel& changedJournalModel()
{
    static const ManagedObjectModel model = [] {
        QByteArray json(testgraph::journalModelJSON());
        // The searched text must match journalModelJSON() to the letter. If it is not found,
        // replace() changes nothing, and this model would equal the plain one without any error.
        json.replace(R"({"name": "title", "type": "string"},)",
            R"({"name": "title", "type": "string"}, {"name": "mood", "type": "integer16"},)");
        return testgraph::loadModel(json.constData());
    }();
    return model;
}

QString newStorePath(const QString& label)
{
    return testsupport::makeScratchDirectory(label) + QStringLiteral("/Store.sqlite");
}

std::shared_ptr<PersistentStore> addStore(
    PersistentStoreCoordinator& coordinator, const QString& path, const QVariantMap& options)
{
    QMResult<std::shared_ptr<PersistentStore>> store = coordinator.addPersistentStore(SQLiteStoreType, path, options);
    EXPECT_TRUE(store.ok()) << (store.ok() ? std::string() : store.error().description().toStdString());
    return store.ok() ? *store : nullptr;
}

ManagedObjectID insertRow(
    PersistentStoreCoordinator& coordinator, const QString& entity, const QHash<QString, QVariant>& values)
{
    SaveRequest request;
    // The row goes in under a temporary ID, which is then the key for finding its permanent ID in
    // the save result.
    const ManagedObjectID temporary = ManagedObjectID::temporary(entity);
    request.inserted.append(RowSnapshot { temporary, 0, values });
    QMResult<SaveResult> saved = coordinator.executeSave(request);
    EXPECT_TRUE(saved.ok()) << (saved.ok() ? std::string() : saved.error().description().toStdString());
    return saved.ok() ? saved->permanentIDs.value(temporary) : ManagedObjectID();
}

RowSnapshot rowOf(PersistentStoreCoordinator& coordinator, const ManagedObjectID& id)
{
    QMResult<QList<RowSnapshot>> rows = coordinator.rowsForObjectIDs({ id });
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? std::string() : rows.error().description().toStdString());
    return rows.ok() && !rows->isEmpty() ? rows->first() : RowSnapshot();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace storetest
