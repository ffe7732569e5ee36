// URL queries from parameter dictionaries, lists as "<name>[]" items, percent-encoded, and reading
// one value back.
#include "core/entities/Body/QMURLQueryParameters.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QStringList>

namespace {

QString describe(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A collection holding a value without a JSON form describes as nothing.
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(value);
        return json ? QString::fromUtf8(qm_CompactJSONText(*json)) : QString();
    }
    default:
        return value.toString();
    }
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// Only the unreserved characters stay as they are; everything else (the
// "[]" of list names too, and all non-ASCII text as UTF-8) is
// percent-encoded. The server's requests are written this way.
QByteArray encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

QList<std::pair<QString, QString>> QMURLQueryParameters::queryItems(
    const QList<std::pair<QString, QVariant>>& parameters)
{
    QList<std::pair<QString, QString>> items;
    for (const auto& [name, value] : parameters) {
        if (isList(value)) {
            const QString listName = name + QStringLiteral("[]");
            for (const QVariant& element : value.toList())
                items.append({ listName, describe(element) });
        } else {
            items.append({ name, describe(value) });
        }
    }
    return items;
}

void QMURLQueryParameters::setQueryItems(QUrl& url, const QList<std::pair<QString, QVariant>>& parameters)
{
    QByteArrayList encoded;
    for (const auto& [name, value] : queryItems(parameters))
        encoded.append(encode(name) + '=' + encode(value));
    // Present but empty when there are no items ("?" with nothing after it).
    const QByteArray query = encoded.join('&');
    url.setQuery(query.isEmpty() ? QStringLiteral("") : QString::fromLatin1(query), QUrl::StrictMode);
}

void QMURLQueryParameters::setQueryItems(QUrl& url, const std::optional<QVariantMap>& parameters)
{
    if (!parameters)
        return;
    QList<std::pair<QString, QVariant>> ordered;
    ordered.reserve(parameters->size());
    for (auto it = parameters->constBegin(); it != parameters->constEnd(); ++it)
        ordered.append({ it.key(), it.value() });
    setQueryItems(url, ordered);
}

std::optional<QString> QMURLQueryParameters::queryValue(const QUrl& url, const QString& name)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString itemName = QUrl::fromPercentEncoding((equals < 0 ? item : item.left(equals)).toUtf8());
        if (itemName != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}
