#pragma once
// One analytics event in memory, its validation rules and the error values
// of the analytics package (its error domain and codes: PathlogErrors.h).

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Pathlog/PathlogProperties.h"
#include "core/sync/EncryptedLogs/PathlogErrors.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

// The error of `code` with its fixed message (through the core's string
// table) as description.
QMCORESERVICES_EXPORT QMError PathlogError(PathlogErrorCode code);

inline const QString PathlogEventNameRegExPattern = QStringLiteral("^(([a-z0-9]+)_){2}([a-z0-9_]+)$");
inline const QString PathlogPropertiesKeyRegExPattern = QStringLiteral("^[a-z][a-z0-9_]*$");

enum PathlogEventUserType : uint64_t { PathlogEventUserTypeAnonymous = 0, PathlogEventUserTypeAuthenticated = 1 };

class QMCORESERVICES_EXPORT PathlogEvent {
public:
    QUuid uuid = QUuid::createUuid();
    QString eventName;
    QDateTime date = QMClock::currentDateUtc();
    std::optional<QString> username;
    std::optional<QString> userID;
    std::optional<QString> userAgent;
    uint64_t userType = PathlogEventUserTypeAnonymous;
    PathlogProperties customProperties;
    PathlogProperties deviceProperties;
    PathlogProperties userProperties;

    // True when the event may be stored; otherwise the first broken rule,
    // in the order name, custom, device, user properties.
    bool validateObject(QMError* error = nullptr) const;

    // The UUID as upper-case hyphenated text, the key of its stored record.
    QString uuidText() const;
};

using PathlogEventRef = std::shared_ptr<const PathlogEvent>;
