#pragma once
// The records of the crash-report client: an event's level, its user, the
// event itself and the scope an error is captured with.

#include "qmcoreservices_export.h"
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// The client's level scale; the numbers travel unchanged.
enum class FaultlineLevel : int {
    none = 0,
    debug = 1,
    info = 2,
    warning = 3,
    error = 4,
    fatal = 5,
};

// "none", "debug", "info", "warning", "error", "fatal".
QMCORESERVICES_EXPORT QString FaultlineLevelName(FaultlineLevel level);

struct FaultlineUser {
    std::optional<QString> userID;
    std::optional<QString> email;
    std::optional<QString> username;
    QVariantMap data;
    bool operator==(const FaultlineUser&) const = default;
};

struct FaultlineEvent {
    QString eventID; // 32 hexadecimal digits, given by the client
    FaultlineLevel level = FaultlineLevel::error;
    QString message;
    // None and empty differ: a log reference is added only to present extra data.
    std::optional<QVariantMap> extra;
    std::optional<QMap<QString, QString>> tags;
    std::optional<FaultlineUser> user;
    std::optional<QDateTime> timestamp;
    QString environment;
    QString release;

    // An error the client built the event from.
    std::optional<QString> errorDomain;
    std::optional<int> errorCode;

    // A crash of an earlier run: the report file's name and bytes.
    QString crashReportFileName;
    QByteArray crashReport;
};

// What an error is captured with.
struct FaultlineScope {
    std::optional<QVariantMap> extra;
    FaultlineLevel level = FaultlineLevel::error;
};
