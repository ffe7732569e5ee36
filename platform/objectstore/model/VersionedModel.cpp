// A versioned model: its ".qmmodeld" directory read, version names, the current version and models
// by name.
#include "platform/objectstore/model/VersionedModel.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/model/VersionHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Builds a versioned model from models in memory or from a directory, and finds the version that
// fits a store's metadata. Both directory readers start from listDirectory, which reads the
// version info and lists the model files; one then loads them all, the other only the current one.
// Later lookups go through Data::modelOf, which reads a pending file on first use under a mutex.
// Construction fails unless the current version is found and loaded, and the accessors for the
// current version rely on that.
const QString kVersionInfoFile = QStringLiteral("VersionInfo.json");
const QString kModelSuffix = QStringLiteral(".json");
const QString kDirectorySuffix = QStringLiteral(".qmmodeld");

// Puts the path both in the message and in the user info, where callers can get at it without
// parsing text.
QMError versionedModelError(const QString& path, const QString& message)
{
    QMError error = objectStoreError(ModelFileFormatError, QStringLiteral("%1: %2").arg(path, message));
    error.userInfo().insert(QMFilePathErrorKey, path);
    return error;
}

QMResult<QString> readCurrentVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMError error
            = objectStoreError(ModelFileReadError, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so syntax errors are caught by the next test too.
    const nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object())
        return versionedModelError(path, QStringLiteral("not a JSON object"));
    // Unknown keys are refused, so a misspelt key is reported by its own name.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "format" && it.key() != "currentVersion")
            return versionedModelError(
                path, QStringLiteral("unknown key \"%1\"").arg(QString::fromStdString(it.key())));
    }
    const auto format = document.find("format");
    // The type is tested before get(), which throws on a mismatch. A format of 1.0 is refused,
    // since it is not stored as an integer.
    if (format == document.end() || !format->is_number_integer() || format->get<long long>() != 1)
        return versionedModelError(path, QStringLiteral("\"format\" must be 1"));
    const auto current = document.find("currentVersion");
    if (current == document.end() || !current->is_string() || current->get<std::string>().empty())
        return versionedModelError(path, QStringLiteral("\"currentVersion\" must name a version"));
    return QString::fromStdString(current->get<std::string>());
}

} // namespace

// A version is either read (`model`) or still a file to read on first use.
struct VersionedModel::Data {
    // `model` and `tried` are mutable because modelOf() fills them in through a const Version;
    // they change only under readMutex.
    struct Version {
        QString name;
        // Empty when the version came from make(), whose models are already present.
        QString file;
        mutable std::optional<ManagedObjectModel> model;
        // Set before the first read, so a file that fails is not read again and its version stays
        // without a model.
        mutable bool tried = false;
    };
    QString name;
    QList<Version> versions;
    qsizetype current = 0;
    mutable std::mutex readMutex;

    // Gives nullopt when the file cannot be loaded; the read error itself is not passed on. The
    // lock is held during the read, so two threads asking at once cause one read, and the second
    // waits for its result.
    std::optional<ManagedObjectModel> modelOf(const Version& version) const
    {
        std::lock_guard lock(readMutex);
        if (!version.model && !version.tried) {
            version.tried = true;
            if (QMResult<ManagedObjectModel> read = modelFromFile(version.file))
                version.model = *read;
        }
        return version.model;
    }
};

QMResult<VersionedModel> VersionedModel::make(const QList<std::pair<QString, ManagedObjectModel>>& versions,
    const QString& currentVersionName, const QString& name)
{
    auto data = std::make_shared<Data>();
    data->name = name;
    QSet<QString> seen;
    // -1 marks the current version as not found yet; the test after the loop depends on it.
    data->current = -1;
    for (const auto& [versionName, model] : versions) {
        if (versionName.isEmpty() || seen.contains(versionName))
            return objectStoreError(ModelValidationError,
                QStringLiteral("Model version names must be unique and not empty (\"%1\").").arg(versionName));
        seen.insert(versionName);
        // The size before the append is the index this version is about to get: for "v1", "v2"
        // with "v2" current, it is 1 when "v2" is reached.
        if (versionName == currentVersionName)
            data->current = data->versions.size();
        data->versions.append({ versionName, QString(), model });
    }
    if (data->current < 0)
        return objectStoreError(ModelValidationError,
            QStringLiteral("The current model version \"%1\" is not among the versions.").arg(currentVersionName));
    return VersionedModel(std::move(data));
}

namespace {

struct DirectoryListing {
    QString name;
    QString currentVersion;
    QList<std::pair<QString, QString>> versionFiles; // (version, file path), sorted by name
};

// Reads no model file, so a listing can succeed even though one of its versions is broken.
QMResult<DirectoryListing> listDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        QMError error = objectStoreError(ModelFileReadError, QStringLiteral("%1 is not a model directory.").arg(path));
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    // The absolute path keeps the stored file paths usable for later reads, even if the working
    // directory changes in between.
    const QDir directory(info.absoluteFilePath());
    QMResult<QString> current = readCurrentVersion(directory.filePath(kVersionInfoFile));
    if (!current)
        return current.error();
    DirectoryListing listing;
    listing.currentVersion = *current;
    // Files that are not readable are left out of the listing, so they do not appear as versions
    // at all.
    const QStringList files
        = directory.entryList({ QStringLiteral("*") + kModelSuffix }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        // The version info file matches the pattern as well and must not become a version. For the
        // others the suffix is cut off: "Shop 2.json" becomes version "Shop 2".
        if (file != kVersionInfoFile)
            listing.versionFiles.append({ file.chopped(kModelSuffix.size()), directory.filePath(file) });
    }
    listing.name = info.fileName();
    // "Shop.qmmodeld" gives the name "Shop"; a directory without the suffix keeps its full name.
    if (listing.name.endsWith(kDirectorySuffix))
        listing.name.chop(kDirectorySuffix.size());
    return listing;
}

} // namespace

// One model file that fails to load fails the whole call, whichever version it belongs to.
QMResult<VersionedModel> VersionedModel::fromDirectory(const QString& path)
{
    QMResult<DirectoryListing> listing = listDirectory(path);
    if (!listing)
        return listing.error();
    QList<std::pair<QString, ManagedObjectModel>> versions;
    for (const auto& [version, file] : listing->versionFiles) {
        QMResult<ManagedObjectModel> model = modelFromFile(file);
        if (!model)
            return model.error();
        versions.append({ version, *model });
    }
    return make(versions, listing->currentVersion, listing->name);
}

// Only the current version's file is read here, and only its failure is returned. A broken file of
// another version shows up later, as a model missing from modelNamed() or models().
QMResult<VersionedModel> VersionedModel::fromDirectoryReadingEarlierVersionsOnUse(const QString& path)
{
    QMResult<DirectoryListing> listing = listDirectory(path);
    if (!listing)
        return listing.error();
    auto data = std::make_shared<Data>();
    data->name = listing->name;
    data->current = -1;
    for (const auto& [version, file] : listing->versionFiles) {
        // Starts out unread and untried, so modelOf() will load it when first asked.
        Data::Version entry { version, file, std::nullopt, false };
        if (version == listing->currentVersion) {
            QMResult<ManagedObjectModel> model = modelFromFile(file);
            if (!model)
                return model.error();
            entry.model = *model;
            data->current = data->versions.size();
        }
        data->versions.append(std::move(entry));
    }
    // Also reached when the directory holds no model files.
    if (data->current < 0)
        return objectStoreError(ModelValidationError,
            QStringLiteral("The current model version \"%1\" is not among the versions.").arg(listing->currentVersion));
    return VersionedModel(std::move(data));
}

const QString& VersionedModel::name() const
{
    return m_data->name;
}

QStringList VersionedModel::versionNames() const
{
    QStringList names;
    for (const auto& version : m_data->versions)
        names.append(version.name);
    return names;
}

const QString& VersionedModel::currentVersionName() const
{
    return m_data->versions.at(m_data->current).name;
}

// Dereferences without a test or a lock: the current model is set before the object is built, and
// modelOf() leaves a model that is present alone.
const ManagedObjectModel& VersionedModel::currentModel() const
{
    return *m_data->versions.at(m_data->current).model;
}

// nullopt means either that no version has this name or that its file could not be loaded.
std::optional<ManagedObjectModel> VersionedModel::modelNamed(const QString& versionName) const
{
    for (const auto& version : m_data->versions) {
        if (version.name == versionName)
            return m_data->modelOf(version);
    }
    return std::nullopt;
}

// Reads every file still pending. Versions that fail to load are skipped, so the list can be
// shorter than versionNames() and positions in the two need not match.
QList<ManagedObjectModel> VersionedModel::models() const
{
    QList<ManagedObjectModel> models;
    for (const auto& version : m_data->versions) {
        if (std::optional<ManagedObjectModel> model = m_data->modelOf(version))
            models.append(*model);
    }
    return models;
}

std::optional<QString> VersionedModel::versionNameForStoreMetadata(const QVariantMap& metadata) const
{
    // The current version first: it is the one most stores are in.
    if (isConfigurationCompatibleWithStoreMetadata(currentModel(), metadata))
        return currentVersionName();
    // Loads further versions one at a time and stops at the first match, leaving the files after
    // it unread. The current version is compared a second time, without a new read.
    for (const auto& version : m_data->versions) {
        const std::optional<ManagedObjectModel> model = m_data->modelOf(version);
        if (model && isConfigurationCompatibleWithStoreMetadata(*model, metadata))
            return version.name;
    }
    return std::nullopt;
}

bool isConfigurationCompatibleWithStoreMetadata(const ManagedObjectModel& model, const QVariantMap& metadata)
{
    const QVariant recorded = metadata.value(NSStoreModelVersionHashesKey);
    // Metadata without the key gives an invalid variant, which also ends here as not compatible.
    if (recorded.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap stored = recorded.toMap();
    const QVariantMap expected = model.entityVersionHashesMetadata();
    // The loop below looks only for expected entities. If the store recorded A and B and the model
    // has just A, this size test is what notices B.
    if (stored.size() != expected.size())
        return false;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const auto found = stored.constFind(it.key());
        if (found == stored.constEnd() || found->toByteArray() != it.value().toByteArray())
            return false;
    }
    return true;
}

std::optional<ManagedObjectModel> modelForStoreMetadata(
    const QList<ManagedObjectModel>& models, const QVariantMap& metadata)
{
    // The first match in list order wins, so the order matters if several models have the same
    // entity hashes.
    for (const ManagedObjectModel& model : models) {
        if (isConfigurationCompatibleWithStoreMetadata(model, metadata))
            return model;
    }
    return std::nullopt;
}

} // namespace platform
