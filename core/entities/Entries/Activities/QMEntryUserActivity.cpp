// User activities for viewing and editing entries, and the entries an activity asks for.
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Activities/QMEntryActivityAction.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QVariantList>

namespace {

// The strings of a list value whose every element is a string; nothing when
// the value is not a list or an element is something else.
std::optional<QStringList> stringList(const QVariant& value)
{
    // The exact type is tested before converting because toStringList() would also accept a single
    // string, making a list of one out of it.
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList();
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        // One element of another type rejects the whole list: "a" followed by the number 7 gives
        // nothing, not just "a". An empty list passes and comes back as an empty list.
        if (element.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

} // namespace

platform::UserActivity viewEntries(const QStringList& entryUUIDs)
{
    platform::UserActivity activity(QMViewingEntryActivityType);
    activity.setTitle(QMCoreLocalizedString(
        QStringLiteral("View Entry"), QStringLiteral("Describes the user action of viewing a journal entry")));
    // The identifiers go in as a QVariantList of strings, one of the two list forms stringList()
    // accepts, so entryActivityRequest can read the activity back. The key is written even for an
    // empty list, which then reads back as a request for no entries.
    QVariantList identifiers;
    for (const QString& uuid : entryUUIDs)
        identifiers.append(uuid);
    activity.setUserInfo(QVariantMap { { QMViewingEntryActivityEntryIDsKey, identifiers } });
    activity.setEligibleForHandoff(true);
    return activity;
}

platform::UserActivity editEntry(const std::optional<QString>& entryUUID)
{
    platform::UserActivity activity(QMEditingEntryActivityType);
    activity.setTitle(QMCoreLocalizedString(
        QStringLiteral("Edit Entry"), QStringLiteral("Describes the user action of editing a journal entry")));
    // An activity left without an identifier can't be turned back into a request:
    // entryActivityRequest rejects it.
    if (entryUUID)
        activity.setUserInfo(QVariantMap { { QMEditingEntryActivityEntryIDKey, *entryUUID } });
    activity.setEligibleForHandoff(true);
    return activity;
}

std::optional<QMEntryActivityRequest> entryActivityRequest(const platform::UserActivity& activity)
{
    const std::optional<QVariantMap>& userInfo = activity.userInfo();
    if (activity.activityType() == QMViewingEntryActivityType) {
        if (!userInfo)
            return std::nullopt;
        // A missing key yields an invalid QVariant, which matches neither list type and is
        // rejected like a wrong value.
        const std::optional<QStringList> identifiers = stringList(userInfo->value(QMViewingEntryActivityEntryIDsKey));
        if (!identifiers)
            return std::nullopt;
        // The 1 here and the 2 for editing must stay equal to the values of
        // QMEntryActivityActionType, since entryActivityAction passes them on with a plain cast.
        return QMEntryActivityRequest { 1, *identifiers };
    }
    if (activity.activityType() == QMEditingEntryActivityType) {
        if (!userInfo)
            return std::nullopt;
        const QVariant identifier = userInfo->value(QMEditingEntryActivityEntryIDKey);
        // Without this check toString() would turn a number into text and a missing value into an
        // empty identifier. An empty string that is really there passes.
        if (identifier.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return QMEntryActivityRequest { 2, { identifier.toString() } };
    }
    // QMViewingEntryInfoActivityType ends here too, although its user info has the same form as
    // that of editing.
    return std::nullopt;
}

std::shared_ptr<QMEntryActivityAction> entryActivityAction(
    const platform::UserActivity& activity, platform::ManagedObjectContext& context)
{
    const std::optional<QMEntryActivityRequest> request = entryActivityRequest(activity);
    if (!request)
        return nullptr;
    auto action = std::make_shared<QMEntryActivityAction>();
    action->setType(static_cast<unsigned>(request->type));
    // When the query yields no list, the action gets an empty one, so callers see the same result
    // as when no identifier matches; null is kept for rejected activities.
    action->setEntries(QMEntryQueries::entriesForUUIDs(request->entryUUIDs, context).value_or(QList<QMEntry*> {}));
    return action;
}
