// Encoding wire records as compact JSON: the value, keyed and unkeyed encoders and the plain types.
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/model/SyncRecords/Coding/QMJSONPrimitives.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace qm_json_detail {

struct EncodingNode {
    enum class Kind { unwritten, value, object, array };
    Kind kind = Kind::unwritten;
    nlohmann::ordered_json value;
    std::vector<std::pair<std::string, std::unique_ptr<EncodingNode>>> members;
    std::vector<std::unique_ptr<EncodingNode>> elements;

    void reset(Kind newKind)
    {
        kind = newKind;
        value = nullptr;
        members.clear();
        elements.clear();
    }

    // Unwritten members and elements are left out.
    nlohmann::ordered_json build() const
    {
        switch (kind) {
        case Kind::object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            for (const auto& [key, member] : members) {
                if (member->kind != Kind::unwritten)
                    object[key] = member->build();
            }
            return object;
        }
        case Kind::array: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& element : elements) {
                if (element->kind != Kind::unwritten)
                    array.push_back(element->build());
            }
            return array;
        }
        case Kind::value:
            return value;
        case Kind::unwritten:
            break;
        }
        return nullptr;
    }
};

} // namespace qm_json_detail

using qm_json_detail::EncodingNode;

QMJSONValueEncoder::QMJSONValueEncoder(EncodingNode* target, QMJSONCodingPath codingPath,
    const QMJSONEncodingOptions* options, std::optional<QMJSONCodingError>* errorSlot)
    : m_target(target)
    , m_codingPath(std::move(codingPath))
    , m_options(options)
    , m_errorSlot(errorSlot)
{
}

std::any QMJSONValueEncoder::userInfo(const QString& key) const
{
    auto it = m_options->userInfo.find(key);
    return it == m_options->userInfo.end() ? std::any() : it->second;
}

void QMJSONValueEncoder::fail(QMJSONCodingError error) const
{
    if (!m_errorSlot->has_value())
        *m_errorSlot = std::move(error);
}

QMJSONKeyedEncoder QMJSONValueEncoder::keyed()
{
    if (m_target->kind != EncodingNode::Kind::object)
        m_target->reset(EncodingNode::Kind::object);
    return QMJSONKeyedEncoder(*this);
}

QMJSONUnkeyedEncoder QMJSONValueEncoder::unkeyed()
{
    if (m_target->kind != EncodingNode::Kind::array)
        m_target->reset(EncodingNode::Kind::array);
    return QMJSONUnkeyedEncoder(*this);
}

void QMJSONValueEncoder::encodeNil()
{
    m_target->reset(EncodingNode::Kind::value);
}

void QMJSONValueEncoder::encodeBool(bool value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = value;
}

void QMJSONValueEncoder::encodeString(const QString& value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = value.toStdString();
}

void QMJSONValueEncoder::encodeSignedInteger(qint64 value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = static_cast<std::int64_t>(value);
}

void QMJSONValueEncoder::encodeUnsignedInteger(quint64 value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = static_cast<std::uint64_t>(value);
}

void QMJSONValueEncoder::encodeDouble(double value, const QString& typeName)
{
    if (!std::isfinite(value)) {
        fail(QMJSONCodingError::invalidValue(typeName, m_codingPath,
            QStringLiteral("Unable to encode %1.%2 directly in JSON.")
                .arg(typeName, std::isnan(value) ? QStringLiteral("nan") : QStringLiteral("infinity"))));
        return;
    }
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = value;
}

void QMJSONValueEncoder::encodeData(const QByteArray& value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = QMBase64Encode(value).toStdString();
}

void QMJSONValueEncoder::encodeDate(const QDateTime& value)
{
    if (!value.isValid()) {
        fail(QMJSONCodingError::invalidValue(
            QStringLiteral("Date"), m_codingPath, QStringLiteral("Unable to encode an invalid date.")));
        return;
    }
    switch (m_options->dateStrategy) {
    case QMJSONDateStrategy::custom:
        if (m_options->customDateEncoding) {
            m_options->customDateEncoding(*this, value);
            return;
        }
        [[fallthrough]];
    case QMJSONDateStrategy::millisecondsSince1970:
        // Whole milliseconds are all a QDateTime holds, so the truncation
        // toward zero has already happened.
        encodeSignedInteger(value.toMSecsSinceEpoch());
        return;
    case QMJSONDateStrategy::iso8601WithZ:
        encodeString(QMISO8601MillisecondsString(value));
        return;
    }
}

void QMJSONValueEncoder::encodeURL(const QUrl& value)
{
    encodeString(value.toString(QUrl::FullyEncoded));
}

void QMJSONValueEncoder::encodeJSON(const nlohmann::ordered_json& value)
{
    m_target->reset(EncodingNode::Kind::value);
    m_target->value = value;
}

// ---- Keyed and unkeyed ---------------------------------------------------------

std::string QMJSONKeyedEncoder::wireKey(const QMJSONKey& key) const
{
    return m_encoder.options().convertToSnakeCase ? QMJSONConvertToSnakeCase(key.utf8()) : key.utf8();
}

namespace {

QMJSONValueEncoder jsonMemberEncoder(EncodingNode* object, const std::string& key, const QMJSONCodingPath& parentPath,
    const QString& pathKey, const QMJSONEncodingOptions* options, std::optional<QMJSONCodingError>* slot)
{
    EncodingNode* node = nullptr;
    for (auto& [existingKey, member] : object->members) {
        if (existingKey == key) {
            node = member.get();
            node->reset(EncodingNode::Kind::unwritten);
            break;
        }
    }
    if (!node) {
        object->members.emplace_back(key, std::make_unique<EncodingNode>());
        node = object->members.back().second.get();
    }
    QMJSONCodingPath path = parentPath;
    path.append(QMJSONCodingKey::key(pathKey));
    return QMJSONValueEncoder(node, std::move(path), options, slot);
}

} // namespace

QMJSONValueEncoder QMJSONKeyedEncoder::valueEncoder(const QMJSONKey& key)
{
    return jsonMemberEncoder(m_encoder.m_target, wireKey(key), m_encoder.codingPath(), key.text(), m_encoder.m_options,
        m_encoder.m_errorSlot);
}

void QMJSONKeyedEncoder::encodeNil(const QMJSONKey& key)
{
    if (failed())
        return;
    valueEncoder(key).encodeNil();
}

QMJSONUnkeyedEncoder QMJSONKeyedEncoder::nestedUnkeyed(const QMJSONKey& key)
{
    return valueEncoder(key).unkeyed();
}

QMJSONValueEncoder qm_json_detail::rawMemberEncoder(QMJSONValueEncoder& encoder, const QString& key)
{
    encoder.keyed();
    return jsonMemberEncoder(
        encoder.m_target, key.toStdString(), encoder.codingPath(), key, encoder.m_options, encoder.m_errorSlot);
}

int QMJSONUnkeyedEncoder::count() const
{
    return static_cast<int>(m_encoder.m_target->elements.size());
}

QMJSONValueEncoder QMJSONUnkeyedEncoder::next()
{
    EncodingNode* array = m_encoder.m_target;
    QMJSONCodingPath path = m_encoder.codingPath();
    path.append(QMJSONCodingKey::index(static_cast<int>(array->elements.size())));
    array->elements.push_back(std::make_unique<EncodingNode>());
    return QMJSONValueEncoder(
        array->elements.back().get(), std::move(path), m_encoder.m_options, m_encoder.m_errorSlot);
}

void QMJSONUnkeyedEncoder::encodeNil()
{
    if (failed())
        return;
    next().encodeNil();
}

// ---- Encoder ---------------------------------------------------------------------

QMJSONEncoder::QMJSONEncoder(QMJSONEncodingOptions options)
    : m_options(std::move(options))
{
}

const QMJSONEncoder& QMJSONEncoder::basaltRecordEncoder()
{
    static const QMJSONEncoder encoder;
    return encoder;
}

const QMJSONEncoder& QMJSONEncoder::basaltRecordEncoderSnakeCase()
{
    static const QMJSONEncoder encoder([] {
        QMJSONEncodingOptions options;
        options.convertToSnakeCase = true;
        return options;
    }());
    return encoder;
}

QMStatus QMJSONEncoder::encodeJSONWith(
    nlohmann::ordered_json& result, const std::function<void(QMJSONValueEncoder&)>& body) const
{
    EncodingNode root;
    std::optional<QMJSONCodingError> error;
    QMJSONValueEncoder encoder(&root, {}, &m_options, &error);
    body(encoder);
    if (error)
        return error->toError();
    if (root.kind == EncodingNode::Kind::unwritten)
        return QMJSONCodingError::invalidValue(
            QStringLiteral("Any"), {}, QStringLiteral("Top-level value did not encode any values."))
            .toError();
    result = root.build();
    return {};
}

QMResult<QByteArray> QMJSONEncoder::encodeWith(const std::function<void(QMJSONValueEncoder&)>& body) const
{
    nlohmann::ordered_json json;
    QMStatus status = encodeJSONWith(json, body);
    if (!status)
        return status.error();
    return qm_CompactJSONText(json);
}

QMResult<QVariantMap> QMJSONEncoder::encodeToDictionaryWith(const std::function<void(QMJSONValueEncoder&)>& body) const
{
    nlohmann::ordered_json json;
    QMStatus status = encodeJSONWith(json, body);
    if (!status)
        return status.error();
    if (!json.is_object())
        return QMJSONCodingError::invalidValue(
            QStringLiteral("Any"), {}, QStringLiteral("The encoded value is not a JSON object."))
            .toError();
    // The depth of built JSON is bounded by the records and JSONValue's own limit.
    const QMResult<QVariant> plain = qm_VariantFromJSON(json, std::numeric_limits<int>::max());
    if (!plain)
        return plain.error();
    return plain->toMap();
}

void qm_json_detail::logDictionaryFailure(const QMError& error)
{
    QMLogError("Could not make the dictionary form of a record: %@", error.description());
}
