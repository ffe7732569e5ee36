#include "platform/objectstore/history/HistoryTombstone.h"

#include "platform/objectstore/sql/ValueCodec.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace platform {

namespace HistoryTombstone {

namespace {

const QString kTombstoneInt = QStringLiteral("int");
const QString kTombstoneReal = QStringLiteral("real");
const QString kTombstoneText = QStringLiteral("text");
const QString kTombstoneBlob = QStringLiteral("blob");

QJsonValue tombstoneJSONValue(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return QJsonObject{{kTombstoneInt, QString::number(stored.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits read back as the same double.
        return QJsonObject{{kTombstoneReal, QString::number(stored.toDouble(), 'g', 17)}};
    case QMetaType::QString:
        return QJsonObject{{kTombstoneText, stored.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{kTombstoneBlob, QString::fromLatin1(stored.toByteArray().toBase64())}};
    default:
        return QJsonValue::Null;
    }
}

// The storage value of one typed JSON value; nullopt for text no writer of
// this format produces.
std::optional<QVariant> tombstoneStorageValue(const QJsonValue& value)
{
    if (value.isNull())
        return QVariant();
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString kind = object.begin().key();
    const QString text = object.begin().value().toString();
    bool ok = true;
    QVariant stored;
    if (kind == kTombstoneInt)
        stored = text.toLongLong(&ok);
    else if (kind == kTombstoneReal)
        stored = text.toDouble(&ok);
    else if (kind == kTombstoneText)
        stored = text;
    else if (kind == kTombstoneBlob)
        stored = QByteArray::fromBase64(text.toLatin1());
    else
        ok = false;
    if (!ok || !object.begin().value().isString())
        return std::nullopt;
    return stored;
}

} // namespace

QString encode(const QVariantMap& storageValues)
{
    if (storageValues.isEmpty())
        return {};
    QJsonObject object;
    for (auto it = storageValues.begin(); it != storageValues.end(); ++it)
        object.insert(it.key(), tombstoneJSONValue(it.value()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariantMap decode(const QString& text, const EntityDescription& entity)
{
    QVariantMap values;
    if (text.isEmpty())
        return values;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const AttributeDescription* attribute = entity.attributeNamed(it.key());
        if (!attribute || attribute->isTransient())
            continue;
        const std::optional<QVariant> stored = tombstoneStorageValue(it.value());
        if (!stored)
            continue;
        QMResult<QVariant> value = attributeValueFromStorage(*stored, *attribute);
        if (value)
            values.insert(it.key(), *value);
    }
    return values;
}

QString renamedKeys(const QString& text, const QHash<QString, QString>& names)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    QJsonObject renamed;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto name = names.constFind(it.key()); name != names.constEnd())
            renamed.insert(*name, it.value());
    }
    if (renamed.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(renamed).toJson(QJsonDocument::Compact));
}

} // namespace HistoryTombstone

} // namespace platform
