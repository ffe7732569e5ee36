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

#include <nlohmann/json.hpp>

namespace platform {

namespace {

const QString kVersionInfoFile = QStringLiteral("VersionInfo.json");
const QString kModelSuffix = QStringLiteral(".json");
const QString kDirectorySuffix = QStringLiteral(".qmmodeld");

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
    const nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object())
        return versionedModelError(path, QStringLiteral("not a JSON object"));
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "format" && it.key() != "currentVersion")
            return versionedModelError(
                path, QStringLiteral("unknown key \"%1\"").arg(QString::fromStdString(it.key())));
    }
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() || format->get<long long>() != 1)
        return versionedModelError(path, QStringLiteral("\"format\" must be 1"));
    const auto current = document.find("currentVersion");
    if (current == document.end() || !current->is_string() || current->get<std::string>().empty())
        return versionedModelError(path, QStringLiteral("\"currentVersion\" must name a version"));
    return QString::fromStdString(current->get<std::string>());
}

} // namespace

struct VersionedModel::Data {
    QString name;
    QList<std::pair<QString, ManagedObjectModel>> versions;
    qsizetype current = 0;
};

QMResult<VersionedModel> VersionedModel::make(const QList<std::pair<QString, ManagedObjectModel>>& versions,
    const QString& currentVersionName, const QString& name)
{
    auto data = std::make_shared<Data>();
    data->name = name;
    QSet<QString> seen;
    data->current = -1;
    for (const auto& [versionName, model] : versions) {
        if (versionName.isEmpty() || seen.contains(versionName))
            return objectStoreError(ModelValidationError,
                QStringLiteral("Model version names must be unique and not empty (\"%1\").").arg(versionName));
        seen.insert(versionName);
        if (versionName == currentVersionName)
            data->current = data->versions.size();
        data->versions.append({ versionName, model });
    }
    if (data->current < 0)
        return objectStoreError(ModelValidationError,
            QStringLiteral("The current model version \"%1\" is not among the versions.").arg(currentVersionName));
    return VersionedModel(std::move(data));
}

QMResult<VersionedModel> VersionedModel::fromDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        QMError error = objectStoreError(ModelFileReadError, QStringLiteral("%1 is not a model directory.").arg(path));
        error.userInfo().insert(QMFilePathErrorKey, path);
        return error;
    }
    const QDir directory(info.absoluteFilePath());
    QMResult<QString> current = readCurrentVersion(directory.filePath(kVersionInfoFile));
    if (!current)
        return current.error();

    QList<std::pair<QString, ManagedObjectModel>> versions;
    const QStringList files
        = directory.entryList({ QStringLiteral("*") + kModelSuffix }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        if (file == kVersionInfoFile)
            continue;
        QMResult<ManagedObjectModel> model = modelFromFile(directory.filePath(file));
        if (!model)
            return model.error();
        versions.append({ file.chopped(kModelSuffix.size()), *model });
    }
    QString name = info.fileName();
    if (name.endsWith(kDirectorySuffix))
        name.chop(kDirectorySuffix.size());
    return make(versions, *current, name);
}

const QString& VersionedModel::name() const
{
    return m_data->name;
}

QStringList VersionedModel::versionNames() const
{
    QStringList names;
    for (const auto& version : m_data->versions)
        names.append(version.first);
    return names;
}

const QString& VersionedModel::currentVersionName() const
{
    return m_data->versions.at(m_data->current).first;
}

const ManagedObjectModel& VersionedModel::currentModel() const
{
    return m_data->versions.at(m_data->current).second;
}

std::optional<ManagedObjectModel> VersionedModel::modelNamed(const QString& versionName) const
{
    for (const auto& version : m_data->versions) {
        if (version.first == versionName)
            return version.second;
    }
    return std::nullopt;
}

QList<ManagedObjectModel> VersionedModel::models() const
{
    QList<ManagedObjectModel> models;
    for (const auto& version : m_data->versions)
        models.append(version.second);
    return models;
}

std::optional<QString> VersionedModel::versionNameForStoreMetadata(const QVariantMap& metadata) const
{
    // The current version first: it is the one most stores are in.
    if (isConfigurationCompatibleWithStoreMetadata(currentModel(), metadata))
        return currentVersionName();
    for (const auto& version : m_data->versions) {
        if (isConfigurationCompatibleWithStoreMetadata(version.second, metadata))
            return version.first;
    }
    return std::nullopt;
}

bool isConfigurationCompatibleWithStoreMetadata(const ManagedObjectModel& model, const QVariantMap& metadata)
{
    const QVariant recorded = metadata.value(NSStoreModelVersionHashesKey);
    if (recorded.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap stored = recorded.toMap();
    const QVariantMap expected = model.entityVersionHashesMetadata();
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
    for (const ManagedObjectModel& model : models) {
        if (isConfigurationCompatibleWithStoreMetadata(model, metadata))
            return model;
    }
    return std::nullopt;
}

} // namespace platform
