#include "QMCore/WebRecords/QMWebContentKeyVault.h"

namespace {

QString pathFor(const QString& codingPath, const char* key)
{
    const QString name = QString::fromUtf8(key);
    return codingPath.isEmpty() ? name : codingPath + QLatin1Char('.') + name;
}

QMError keyNotFound(const QString& path)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderValueNotFoundError,
        QStringLiteral("No value associated with key \"%1\".").arg(path));
}

QMError corrupt(const QString& path, const QString& why)
{
    return QMError::withDescription(
        QMCocoaErrorDomain, QMCoderReadCorruptError, QStringLiteral("%1 at \"%2\".").arg(why, path));
}

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

QMResult<QString> requiredString(const nlohmann::json& object, const QString& codingPath, const char* key)
{
    const QString path = pathFor(codingPath, key);
    const nlohmann::json* value = member(object, key);
    if (!value)
        return keyNotFound(path);
    if (!value->is_string())
        return corrupt(path, QStringLiteral("Expected a string"));
    return QString::fromStdString(value->get<std::string>());
}

// Standard Base64 with padding and nothing else: the text must be exactly
// what encoding the decoded bytes gives back.
QMResult<QByteArray> requiredBytes(const nlohmann::json& object, const QString& codingPath, const char* key)
{
    const QString path = pathFor(codingPath, key);
    const nlohmann::json* value = member(object, key);
    if (!value)
        return keyNotFound(path);
    if (!value->is_string())
        return corrupt(path, QStringLiteral("Expected Base64 text"));
    const QByteArray text = QByteArray::fromStdString(value->get<std::string>());
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != text)
        return corrupt(path, QStringLiteral("Invalid Base64"));
    return decoded.decoded;
}

QMStatus requireObject(const nlohmann::json& json, const QString& codingPath)
{
    if (!json.is_object())
        return corrupt(
            codingPath.isEmpty() ? QStringLiteral("(root)") : codingPath, QStringLiteral("Expected an object"));
    return {};
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

} // namespace

nlohmann::ordered_json QMJuniperUserKey::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["fingerprint"] = fingerprint.toStdString();
    json["publicKey"] = publicKey.toStdString();
    json["encryptedPrivateKey"] = base64(encryptedPrivateKey);
    return json;
}

QMResult<QMJuniperUserKey> QMJuniperUserKey::fromJSON(const nlohmann::json& json, const QString& codingPath)
{
    if (QMStatus object = requireObject(json, codingPath); !object)
        return object.error();
    QMResult<QString> fingerprint = requiredString(json, codingPath, "fingerprint");
    if (!fingerprint)
        return fingerprint.error();
    QMResult<QString> publicKey = requiredString(json, codingPath, "publicKey");
    if (!publicKey)
        return publicKey.error();
    QMResult<QByteArray> encrypted = requiredBytes(json, codingPath, "encryptedPrivateKey");
    if (!encrypted)
        return encrypted.error();
    return QMJuniperUserKey { *fingerprint, *publicKey, *encrypted };
}

nlohmann::ordered_json QMJuniperContentKey::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["fingerprint"] = fingerprint.toStdString();
    json["publicKey"] = publicKey.toStdString();
    json["encryptedPrivateKey"] = base64(encryptedPrivateKey);
    json["signature"] = base64(signature);
    return json;
}

QMResult<QMJuniperContentKey> QMJuniperContentKey::fromJSON(const nlohmann::json& json, const QString& codingPath)
{
    if (QMStatus object = requireObject(json, codingPath); !object)
        return object.error();
    QMResult<QString> fingerprint = requiredString(json, codingPath, "fingerprint");
    if (!fingerprint)
        return fingerprint.error();
    QMResult<QString> publicKey = requiredString(json, codingPath, "publicKey");
    if (!publicKey)
        return publicKey.error();
    QMResult<QByteArray> encrypted = requiredBytes(json, codingPath, "encryptedPrivateKey");
    if (!encrypted)
        return encrypted.error();
    QMResult<QByteArray> signature = requiredBytes(json, codingPath, "signature");
    if (!signature)
        return signature.error();
    return QMJuniperContentKey { *fingerprint, *publicKey, *encrypted, *signature };
}

nlohmann::ordered_json QMWebContentKeyVault::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["userKey"] = userKey.toJSON();
    json["activeContentKeyFingerprint"] = activeContentKeyFingerprint.toStdString();
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (const QMJuniperContentKey& key : contentKeys)
        keys.push_back(key.toJSON());
    json["contentKeys"] = std::move(keys);
    return json;
}

QByteArray QMWebContentKeyVault::toJSONData() const { return QByteArray::fromStdString(toJSON().dump()); }

QMResult<QMWebContentKeyVault> QMWebContentKeyVault::fromJSON(const nlohmann::json& json, const QString& codingPath)
{
    if (QMStatus object = requireObject(json, codingPath); !object)
        return object.error();
    const QString userKeyPath = pathFor(codingPath, "userKey");
    const nlohmann::json* userKeyJSON = member(json, "userKey");
    if (!userKeyJSON)
        return keyNotFound(userKeyPath);
    QMResult<QMJuniperUserKey> userKey = QMJuniperUserKey::fromJSON(*userKeyJSON, userKeyPath);
    if (!userKey)
        return userKey.error();
    QMResult<QString> active = requiredString(json, codingPath, "activeContentKeyFingerprint");
    if (!active)
        return active.error();
    const QString keysPath = pathFor(codingPath, "contentKeys");
    const nlohmann::json* keysJSON = member(json, "contentKeys");
    if (!keysJSON)
        return keyNotFound(keysPath);
    if (!keysJSON->is_array())
        return corrupt(keysPath, QStringLiteral("Expected an array"));
    QList<QMJuniperContentKey> keys;
    for (size_t index = 0; index < keysJSON->size(); ++index) {
        QMResult<QMJuniperContentKey> key
            = QMJuniperContentKey::fromJSON(keysJSON->at(index), keysPath + QStringLiteral("[%1]").arg(index));
        if (!key)
            return key.error();
        keys.append(*key);
    }
    return QMWebContentKeyVault { *userKey, *active, keys };
}

QMResult<QMWebContentKeyVault> QMWebContentKeyVault::fromJSONData(const QByteArray& data)
{
    const nlohmann::json json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded())
        return QMError::withDescription(
            QMCocoaErrorDomain, QMCoderReadCorruptError, QStringLiteral("The data is not valid JSON."));
    return fromJSON(json);
}
