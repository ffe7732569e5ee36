#include "QMCore/Sync/QMHTTPErrorResponseValue.h"

#include "QMCore/WebClient/QMHTTPErrors.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<QVariant> getValueFromQMHTTPErrorResponseStringKey(const QMError& error, const QString& key)
{
    const QVariant stored = error.userInfo().value(QMHTTPErrorResponseStringKey);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QVariant(text);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto entry = object.constFind(key);
    if (entry == object.constEnd())
        return std::nullopt;
    return entry->toVariant();
}
