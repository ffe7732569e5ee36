// A deleted object's kept values as Z_TOMBSTONE's JSON of typed storage values, written and read
// back exactly.
#include "platform/objectstore/history/HistoryTombstone.h"

#include "platform/objectstore/sql/ValueCodec.h"

#include "platform/foundation/Archives/QMBase64.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace platform {

namespace HistoryTombstone {

namespace {

using nlohmann::json;

// Each value is an object of one kind name and the value's text, so a value
// reads back with its storage type exactly.
const std::string kTombstoneInt = "int";
const std::string kTombstoneReal = "real";
const std::string kTombstoneText = "text";
const std::string kTombstoneBlob = "blob";

json tombstoneJSONValue(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return json { { kTombstoneInt, QString::number(stored.toLongLong()).toStdString() } };
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits read back as the same double.
        return json { { kTombstoneReal, QString::number(stored.toDouble(), 'g', 17).toStdString() } };
    case QMetaType::QString:
        return json { { kTombstoneText, stored.toString().toStdString() } };
    case QMetaType::QByteArray:
        return json { { kTombstoneBlob, QMBase64Encode(stored.toByteArray()).toStdString() } };
    default:
        return nullptr;
    }
}

// The storage value of one typed JSON value; nullopt for text no writer of
// this format produces.
std::optional<QVariant> tombstoneStorageValue(const json& value)
{
    if (value.is_null())
        return QVariant();
    if (!value.is_object() || value.size() != 1 || !value.begin()->is_string())
        return std::nullopt;
    const std::string& kind = value.begin().key();
    const QString text = QString::fromStdString(value.begin()->get<std::string>());
    bool ok = true;
    QVariant stored;
    if (kind == kTombstoneInt)
        stored = text.toLongLong(&ok);
    else if (kind == kTombstoneReal)
        stored = text.toDouble(&ok);
    else if (kind == kTombstoneText)
        stored = text;
    else if (kind == kTombstoneBlob) {
        const std::optional<QByteArray> bytes = QMBase64Decode(text);
        ok = bytes.has_value();
        stored = bytes.value_or(QByteArray());
    } else
        ok = false;
    if (!ok)
        return std::nullopt;
    return stored;
}

// The object a tombstone's text holds; empty for text that is not one.
json tombstoneObject(const QString& text)
{
    QMResult<json> parsed = qm_ParseJSON(text.toUtf8());
    return parsed && parsed->is_object() ? std::move(*parsed) : json::object();
}

} // namespace

QString encode(const QVariantMap& storageValues)
{
    if (storageValues.isEmpty())
        return {};
    json object = json::object();
    for (auto it = storageValues.begin(); it != storageValues.end(); ++it)
        object[it.key().toStdString()] = tombstoneJSONValue(it.value());
    return QString::fromUtf8(qm_CompactJSONText(object));
}

QVariantMap decode(const QString& text, const EntityDescription& entity)
{
    QVariantMap values;
    if (text.isEmpty())
        return values;
    const json object = tombstoneObject(text);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        const AttributeDescription* attribute = entity.attributeNamed(name);
        if (!attribute || attribute->isTransient())
            continue;
        const std::optional<QVariant> stored = tombstoneStorageValue(*it);
        if (!stored)
            continue;
        QMResult<QVariant> value = attributeValueFromStorage(*stored, *attribute);
        if (value)
            values.insert(name, *value);
    }
    return values;
}

QString renamedKeys(const QString& text, const QHash<QString, QString>& names)
{
    const json object = tombstoneObject(text);
    json renamed = json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto name = names.constFind(QString::fromStdString(it.key())); name != names.constEnd())
            renamed[name->toStdString()] = *it;
    }
    if (renamed.empty())
        return {};
    return QString::fromUtf8(qm_CompactJSONText(renamed));
}

} // namespace HistoryTombstone

} // namespace platform
