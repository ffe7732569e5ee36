#pragma once
// The identifier of the user that any context of this process last found
// (QMUser::currentUserInContext), shared by all threads. Absent before the
// first lookup and after QMUser::resetUserCache. Each read and each write
// is one step under the cache's own lock.

#include "qmcoreentities_export.h"
#include "core/foundation/Support/Threadsafe.h"

#include <QString>

#include <optional>

class QMCOREENTITIES_TESTING_EXPORT QMUserIdentifierCache {
public:
    static QMUserIdentifierCache& shared();

    std::optional<QString> currentUserID() const { return m_currentUserID.read(); }
    void setCurrentUserID(std::optional<QString> userID)
    {
        m_currentUserID.access([&](std::optional<QString>& value) { value = std::move(userID); });
    }

private:
    QMUserIdentifierCache() = default;
    Threadsafe<std::optional<QString>> m_currentUserID { std::nullopt };
};
