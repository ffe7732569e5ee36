#pragma once
// Builds, validates and stores analytics events, and makes the alias event
// that links an earlier identity to a signed-in user. Storing happens before
// return on the store's queue.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Pathlog/PathlogEventPersistenceService.h"

#include <memory>

class PathlogContextManager;

inline const QString PathlogAliasEventName = QStringLiteral("_aliasUser");
inline const QString PathlogAliasAnonymousIDKey = QStringLiteral("anonId");

class QMCORESERVICES_EXPORT PathlogEventService {
public:
    // Opens the manager's store; `contextManager` must outlive the service.
    explicit PathlogEventService(PathlogContextManager& contextManager);

    // The stored event; none when the name is empty or the event is invalid
    // (logged as a warning).
    PathlogEventRef createPathlogEvent(const QString& name, const std::optional<QString>& username,
        const std::optional<QString>& userID, const std::optional<QString>& userAgent, uint64_t userType,
        const QDateTime& eventDate, const PathlogProperties& customProperties,
        const PathlogProperties& deviceProperties, const PathlogProperties& userProperties);
    // Stored without validation: its name and key break the rules on purpose.
    PathlogEventRef createPathlogEventForAliasingUser(
        const std::optional<QString>& username, const std::optional<QString>& userID, const QString& anonymousUserID);

    quint64 numberOfPathlogEvents() { return m_persistence.countAllPathlogEvents(); }
    std::optional<QList<PathlogEventRef>> allPathlogEvents() { return m_persistence.fetchAllPathlogEvents(); }
    std::optional<QList<PathlogEventRef>> oldestPathlogEvents(int limit)
    {
        return m_persistence.fetchPathlogEvents(limit);
    }
    void removePathlogEvents(const QList<PathlogEventRef>& events) { m_persistence.removePathlogEvents(events); }
    void clearPathlogEvents() { m_persistence.clearPathlogEvents(); }
    void incrementRetryCountForEvents(const QList<PathlogEventRef>& events, std::function<void()> onComplete = {})
    {
        m_persistence.incrementRetryCountForEvents(events, std::move(onComplete));
    }
    PathlogEventPersistenceService& persistence() { return m_persistence; }

private:
    PathlogContextManager& m_contextManager;
    PathlogEventPersistenceService m_persistence;
};
