#pragma once
// A user activity carried to the main application as one program argument,
// "--continue-activity=" followed by a compact JSON object with the
// activity's type under "activityType" and its user information under
// "userInfo": the intents service and the widgets start the application
// (or hand it to the running copy) with it when something is to continue
// there. Only the type and the user information travel. Header-only, so
// that the programs handing activities over need nothing more than this.
//
// Thread: any; no state is shared.

#include "QMCore/Entries/UserActivity.h"

#include "platform/foundation/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

inline const QString QMContinueActivityArgumentPrefix = QStringLiteral("--continue-activity=");

namespace QMUserActivityArgument {

// Empty when the user information holds values JSON cannot carry.
inline QString argumentForActivity(const platform::UserActivity& activity)
{
    QVariantMap object { { QStringLiteral("activityType"), activity.activityType() } };
    if (activity.userInfo())
        object.insert(QStringLiteral("userInfo"), *activity.userInfo());
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(object);
    if (!json)
        return {};
    return QMContinueActivityArgumentPrefix + QString::fromUtf8(qm_CompactJSONText(*json));
}

// None when the argument is not of this form, its JSON is no object, or the
// type is missing or empty.
inline std::optional<platform::UserActivity> activityFromArgument(const QString& argument)
{
    if (!argument.startsWith(QMContinueActivityArgumentPrefix))
        return std::nullopt;
    const QMResult<QVariant> value
        = qm_VariantFromJSONText(argument.mid(QMContinueActivityArgumentPrefix.size()).toUtf8());
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap object = value->toMap();
    const QVariant type = object.value(QStringLiteral("activityType"));
    if (type.typeId() != QMetaType::QString || type.toString().isEmpty())
        return std::nullopt;
    platform::UserActivity activity(type.toString());
    const QVariant userInfo = object.value(QStringLiteral("userInfo"));
    if (userInfo.typeId() == QMetaType::QVariantMap)
        activity.setUserInfo(userInfo.toMap());
    return activity;
}

} // namespace QMUserActivityArgument
