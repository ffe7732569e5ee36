#pragma once
// How one network service is doing: one of nine cases, some with a payload.
// Errors never compare equal (storing one is always a change).

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QMCORESYNC_EXPORT QMNetServicesStatusValue {
public:
    enum class Kind { idle, uploading, error, paused, checking, active, disabled, pending, unknown };

    static QMNetServicesStatusValue idle(std::optional<QDateTime> lastUpdate = std::nullopt);
    static QMNetServicesStatusValue uploading(int count);
    static QMNetServicesStatusValue error(const QMError& error);
    static QMNetServicesStatusValue paused(const QDateTime& until);
    static QMNetServicesStatusValue of(Kind kind); // for the cases without payload

    Kind kind() const { return m_kind; }
    const std::optional<QDateTime>& date() const { return m_date; }
    int count() const { return m_count; }
    const std::optional<QMError>& errorValue() const { return m_error; }

    bool operator==(const QMNetServicesStatusValue& other) const;

    // Only an error can be fatal: the sync errors that need the user (codes
    // 0, 5, 6, 9, 11, 12), no internet connection, HTTP or web 401/403, and
    // negative web codes.
    bool isFatalError() const;
    // The log text ("Idle", "Uploading 3", "Error(domain, code)", ...).
    QString description(const QDateTime& now = QMClock::currentDateUtc()) const;

    // What the user can do about a status; the user interface picks a button.
    enum class SyncAction { signIn, unpauseSync, turnOnSync, checkStatus, enterEncryptionKey, contactSupport };
    struct ErrorStrings {
        std::optional<QString> description;
        std::optional<SyncAction> action;
        bool operator==(const ErrorStrings&) const = default;
    };

    // The user-facing texts, all localized (QMNetServicesStatusTexts.cpp).
    // Lock-free; callable on any thread.
    QString localizedSummary() const;
    std::optional<ErrorStrings> errorStrings() const;
    QString simpleDescription() const;
    QString simpleDescriptionWithInProgressStatus() const;
    bool showRedDot() const;

private:
    Kind m_kind = Kind::unknown;
    std::optional<QDateTime> m_date;
    int m_count = 0;
    std::optional<QMError> m_error;
};
