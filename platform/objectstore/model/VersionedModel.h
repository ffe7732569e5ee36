#pragma once
// A model resource holding named versions of one model: the current one that
// new stores are made with, and the earlier ones existing stores may still
// be in, so they can be found and migrated.
//
// On disk it is a directory "<Name>.qmmodeld" with one model file per
// version (ModelFile.h format), named "<version>.json", and
// "VersionInfo.json":
//
//   { "format": 1, "currentVersion": "2024-05" }
//
// Every other "*.json" file of the directory is a version. Errors are
// ObjectStoreErrorDomain errors (ModelFileReadError, ModelFileFormatError,
// and those of the model files).

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT VersionedModel {
public:
    // Reads every version and fails on any that cannot be read.
    static QMResult<VersionedModel> fromDirectory(const QString& path);
    // Reads only the current version; each earlier one is read the first time
    // it is asked for (modelNamed, models, versionNameForStoreMetadata), so a
    // process whose store is in the current version never parses them. An
    // earlier version that cannot be read then counts as missing.
    static QMResult<VersionedModel> fromDirectoryReadingEarlierVersionsOnUse(const QString& path);
    // `versions` in order of age (oldest first); names must be unique and
    // `currentVersionName` one of them.
    static QMResult<VersionedModel> make(const QList<std::pair<QString, ManagedObjectModel>>& versions,
        const QString& currentVersionName, const QString& name = {});

    // The resource's name ("Quillmark" for "Quillmark.qmmodeld").
    const QString& name() const;
    // fromDirectory: sorted by name; make: in the order given.
    QStringList versionNames() const;
    const QString& currentVersionName() const;
    const ManagedObjectModel& currentModel() const;
    std::optional<ManagedObjectModel> modelNamed(const QString& versionName) const;
    // Every version, in versionNames() order.
    QList<ManagedObjectModel> models() const;

    // The version whose entity hashes are those recorded in a store's
    // metadata; nullopt when no version matches.
    std::optional<QString> versionNameForStoreMetadata(const QVariantMap& metadata) const;

private:
    struct Data;
    explicit VersionedModel(std::shared_ptr<const Data> data)
        : m_data(std::move(data))
    {
    }
    std::shared_ptr<const Data> m_data;
};

// True when the store metadata records exactly the model's entities and
// entity version hashes, i.e. the store can be opened with the model as is.
PLATFORM_OBJECTSTORE_EXPORT bool isConfigurationCompatibleWithStoreMetadata(
    const ManagedObjectModel& model, const QVariantMap& metadata);

// The first of `models` compatible with the store metadata.
PLATFORM_OBJECTSTORE_EXPORT std::optional<ManagedObjectModel> modelForStoreMetadata(
    const QList<ManagedObjectModel>& models, const QVariantMap& metadata);

} // namespace platform
