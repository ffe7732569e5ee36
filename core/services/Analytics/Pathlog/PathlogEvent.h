#pragma once
// One analytics event in memory, its validation rules and the error values
// of the analytics package.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Pathlog/PathlogProperties.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

inline const QString PathlogErrorDomain = QStringLiteral("PathlogErrorDomain");

enum PathlogErrorCode : int {
    PathlogErrorEventNameEmpty = 0,
    PathlogErrorEventNameDash = 1,
    PathlogErrorEventNameWhitespace = 2,
    PathlogErrorEventNamePattern = 3,
    PathlogErrorCustomPropertyKeyType = 4,
    PathlogErrorCustomPropertyKeyPattern = 5,
    PathlogErrorUserPropertyKeyType = 6,
    PathlogErrorUserPropertyKeyPattern = 7,
    PathlogErrorDevicePropertyKeyType = 8,
    PathlogErrorDevicePropertyKeyPattern = 9,
    PathlogErrorInvalidResponse = 10,
    PathlogErrorInvalidHTTPResponse = 11,
};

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
