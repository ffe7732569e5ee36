// Making analytics events: building, validating and storing one, and the alias event linking an
// earlier identity to a user.
#include "core/services/Analytics/Pathlog/PathlogEventService.h"

#include "core/services/Analytics/Pathlog/PathlogContextManager.h"
#include "core/services/Analytics/Pathlog/PathlogLogging.h"

// Turns tracking data into PathlogEvent objects and passes them to a persistence object built on
// the manager's context. The ordinary path fills an event, validates it and stores it only when
// valid; the alias path goes straight to the store. No events are cached here, so counting,
// fetching and removing work on the stored records.
PathlogEventService::PathlogEventService(PathlogContextManager& contextManager)
    : m_contextManager(contextManager)
    , m_persistence(contextManager.managedObjectContext())
{
}

PathlogEventRef PathlogEventService::createPathlogEvent(const QString& name, const std::optional<QString>& username,
    const std::optional<QString>& userID, const std::optional<QString>& userAgent, uint64_t userType,
    const QDateTime& eventDate, const PathlogProperties& customProperties, const PathlogProperties& deviceProperties,
    const PathlogProperties& userProperties)
{
    if (name.isEmpty())
        return nullptr;
    auto event = std::make_shared<PathlogEvent>();
    event->eventName = name;
    event->username = username;
    event->userAgent = userAgent;
    event->userID = userID;
    event->userType = userType;
    event->date = eventDate;
    event->customProperties.merge(customProperties);
    event->deviceProperties.merge(deviceProperties);
    event->userProperties.merge(userProperties);
    QMError error;
    // Validation runs on the filled event, after the merges, so it sees the same properties that
    // would be stored. A refused event leaves no record behind.
    if (!event->validateObject(&error)) {
        PathlogLogWarn("Error when validating PathlogEvent: %@", error);
        return nullptr;
    }
    // Persisting reports no result: over a null context nothing is written, yet the event is still
    // returned.
    m_persistence.persistPathlogEvent(*event);
    return event;
}

PathlogEventRef PathlogEventService::createPathlogEventForAliasingUser(
    const std::optional<QString>& username, const std::optional<QString>& userID, const QString& anonymousUserID)
{
    auto event = std::make_shared<PathlogEvent>();
    event->eventName = PathlogAliasEventName;
    event->customProperties.insert(PathlogAliasAnonymousIDKey, anonymousUserID);
    event->username = username;
    event->userID = userID;
    // Marked authenticated so that the sender includes the username, which it leaves out for other
    // user types.
    event->userType = PathlogEventUserTypeAuthenticated;
    m_persistence.persistPathlogEvent(*event);
    return event;
}
