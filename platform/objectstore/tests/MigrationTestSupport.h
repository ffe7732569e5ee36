#pragma once
// What the migration tests share: models from fixture text, the options that
// ask for automatic migration, and a file fingerprint to prove a refused
// migration left the store untouched.

#include "StoreTestSupport.h"
#include "TestGraph.h"

#include "platform/objectstore/store/StoreConstants.h"

#include <QCryptographicHash>
#include <QVariantMap>

namespace migrationtest {

inline platform::ManagedObjectModel model(const char* json)
{
    return testgraph::loadModel(json);
}

inline const QVariantMap kMigrate { { platform::NSMigratePersistentStoresAutomaticallyOption, true },
    { platform::NSInferMappingModelAutomaticallyOption, true } };

inline QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(storetest::fileBytes(path), QCryptographicHash::Sha256);
}

} // namespace migrationtest
