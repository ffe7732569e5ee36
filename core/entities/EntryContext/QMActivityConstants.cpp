// The physical activity states of the metadata panel and their display names.
#include "core/entities/EntryContext/QMActivityConstants.h"

#include "core/foundation/Localization/QMLocalizedString.h"

const QStringList& QMActivityConstants::activityStates()
{
    static const QStringList states {
        QStringLiteral("Stationary"),
        QStringLiteral("Walking"),
        QStringLiteral("Running"),
        QStringLiteral("Biking"),
        QStringLiteral("Eating"),
        QStringLiteral("Automotive"),
        QStringLiteral("Flying"),
        QStringLiteral("Train"),
    };
    return states;
}

QString QMActivityConstants::localizedActivityNameForActivity(const QString& name)
{
    // The key is the name itself; the comment names the activity.
    const QString key = activityStates().contains(name) ? name : QStringLiteral("Stationary");
    return QMCoreLocalizedString(key, key + QStringLiteral(" Activity"));
}
