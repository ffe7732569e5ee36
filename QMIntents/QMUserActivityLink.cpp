// Handing a user activity to the main application through an in-app link, starting it when it is
// not running.
#include "QMIntents/QMUserActivityLink.h"

#include "core/model/HTTP/QMHTTPClient.h"
#include "core/foundation/Types/QMURLScheme.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

// Carries a user activity between processes as a link and rebuilds it on the other side. The two
// functions mirror each other, so item names and encoding have to change in both together. User
// information that does not convert to JSON is left out of the link, whereas a link whose user
// information does not parse is refused as a whole.
QUrl QMContinueActivityURL(const platform::UserActivity& activity)
{
    QUrl url;
    url.setScheme(quillmarkURLScheme);
    url.setHost(QMContinueActivityHost);
    QList<QPair<QString, QString>> items { { QStringLiteral("type"), activity.activityType() } };
    if (activity.userInfo()) {
        const QMResult<nlohmann::json> json = qm_JSONFromVariant(*activity.userInfo());
        if (json)
            items.append({ QStringLiteral("userInfo"), QString::fromUtf8(qm_CompactJSONText(*json)) });
    }
    QMSetQueryItems(url, items);
    return url;
}

std::optional<platform::UserActivity> QMUserActivityFromContinueURL(const QUrl& url)
{
    // Links are written with the first scheme only; the second is accepted on reading.
    if ((url.scheme() != quillmarkURLScheme && url.scheme() != QStringLiteral("quillmark2"))
        || url.host() != QMContinueActivityHost)
        return std::nullopt;
    const QUrlQuery query(url);
    const QString type = query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
    if (type.isEmpty())
        return std::nullopt;
    platform::UserActivity activity(type);
    if (query.hasQueryItem(QStringLiteral("userInfo"))) {
        const QMResult<QVariant> info
            = qm_VariantFromJSONText(query.queryItemValue(QStringLiteral("userInfo"), QUrl::FullyDecoded).toUtf8());
        // Parsing alone is not enough: a JSON array is refused here, before toMap() could turn it
        // into an empty map.
        if (!info || info->metaType() != QMetaType::fromType<QVariantMap>())
            return std::nullopt;
        activity.setUserInfo(info->toMap());
    }
    return activity;
}
