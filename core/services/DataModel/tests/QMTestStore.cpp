// The test store: the current model, an in-memory or scratch-file coordinator, a main context,
// private contexts and saving.
#include "core/services/DataModel/tests/QMTestStore.h"

#include "core/foundation/Support/QMCoreBundle.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace platform;

// The model is loaded on the first call and kept for the process; C++ lets one thread run the
// initializer while others wait. The returned reference therefore stays valid for every store
// built on it.
const ManagedObjectModel& QMTestStore::model()
{
    static const ManagedObjectModel loaded = [] {
        const QString path
            = QMCoreBundle::bundle().pathForResource(QStringLiteral("Quillmark"), QStringLiteral("qmmodeld"));
        QMResult<VersionedModel> versions = VersionedModel::fromDirectory(path);
        if (!versions.ok()) {
            ADD_FAILURE() << "model " << path.toStdString() << ": " << versions.error().description().toStdString();
            // There is no model to return a reference to, so the process stops once the failure
            // has been printed.
            std::abort();
        }
        return versions->currentModel();
    }();
    return loaded;
}

QMTestStore::QMTestStore(const QString& path)
    : m_coordinator(std::make_unique<PersistentStoreCoordinator>(model()))
{
    // As in every process: stored transformable values need their transformers.
    QMRegisterValueTransformers();
    // A fresh UUID gives each in-memory store its own name, so two stores in one test don't meet
    // under the same path.
    const QString storePath
        = path.isEmpty() ? InMemoryStorePathPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) : path;
    auto added = m_coordinator->addPersistentStore(SQLiteStoreType, storePath, {});
    if (!added.ok())
        ADD_FAILURE() << "store " << storePath.toStdString() << ": " << added.error().description().toStdString();
    m_mainContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    m_mainContext->setPersistentStoreCoordinator(m_coordinator.get());
}

QMTestStore::~QMTestStore()
{
    // The context was given a plain pointer to the coordinator, so it has to go first.
    m_mainContext.reset();
}

// The caller owns the context but not the coordinator behind it, so it must release the context
// before this store.
std::unique_ptr<QMManagedObjectContext> QMTestStore::newPrivateContext()
{
    auto context = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(m_coordinator.get());
    return context;
}

void QMTestStore::save(ManagedObjectContext& context)
{
    // Waits for the block to finish, which is why capturing by reference works.
    context.performAndWait([&] {
        QMStatus saved = context.save();
        EXPECT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
}
