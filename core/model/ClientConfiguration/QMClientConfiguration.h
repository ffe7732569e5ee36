#pragma once
// The sync service's client configuration: feature switches that turn on at
// an activation date, action requests raised at a date, debug settings and
// stats.
//
// The document is kept as fetched in "client_config.json" in the process's
// Application Support directory (the process's temporary directory when that
// cannot be had) and answered from an in-memory copy loaded on first use.
// Loading and saving run one at a time on the serial queue
// "com.quillmark.clientConfig"; the copy itself lives in a Threadsafe box
// whose lock is never held across file access or decoding.
//
// A process without a readable document sees every feature off and no
// action request.

#include "qmcoremodel_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

// Known feature identifiers. Callers pass the identifier strings themselves
// to isFeatureEnabled().
enum class QMClientConfigurationFeature { createSharedJournal, faultlineProfiling };
QMCOREMODEL_EXPORT QString QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature feature);
// Nothing for any other string.
QMCOREMODEL_EXPORT std::optional<QMClientConfigurationFeature> QMClientConfigurationFeatureFromIdentifier(
    const QString& identifier);

struct QMCOREMODEL_EXPORT QMClientConfiguration {
    struct BooleanItem {
        QString id;
        bool enabled = false;
        bool operator==(const BooleanItem&) const = default;
    };
    struct DateItem {
        QString id;
        // A missing or null "date" gives no date.
        std::optional<QDateTime> date;
        bool operator==(const DateItem&) const = default;
    };

    std::optional<std::vector<BooleanItem>> stats;
    std::optional<std::vector<DateItem>> actionRequests;
    std::optional<std::vector<BooleanItem>> debugSettings;
    std::optional<std::vector<DateItem>> features;

    bool operator==(const QMClientConfiguration&) const = default;

    // Decodes a document: a JSON object whose keys are matched after
    // conversion from snake case ("action_requests" -> "actionRequests");
    // other keys are ignored. A list that is missing or null is absent. Any
    // malformed item (no string "id", a non-boolean "enabled", a "date" that
    // is not internet date-time text) makes the whole document fail with
    // QMCocoaErrorDomain / QMCoderReadCorruptError or QMCoderValueNotFoundError.
    static QMResult<QMClientConfiguration> decode(const QByteArray& json);

    // The in-memory copy, loaded from the document file when empty. A
    // missing file gives nothing silently; any other failure logs the warning
    // "Unable to read client configuration: <error>" and gives nothing. A
    // failed load leaves the copy empty, so the next call reads again.
    static std::optional<QMClientConfiguration> current();

    // Replaces the document with `json` once it decodes, atomically, and
    // empties the in-memory copy so that the next current() reads it. A body
    // that does not decode is refused with the decoding error and leaves the
    // stored document and the copy as they were; so does a failed write (the
    // file system's error).
    static QMStatus save(const QByteArray& json);

    // Where the document lives for this process.
    static QString documentPath();

    // Forgets the in-memory copy without touching the file (tests, and a
    // process that replaced the file by other means).
    static void discardLoadedCopy();

    // True when the first feature item with this exact id has a date strictly
    // before `now` (by default the system clock's; tests pass their own).
    bool isFeatureEnabled(const QString& identifier) const;
    bool isFeatureEnabled(const QString& identifier, const QMClock& clock) const;
    bool isFeatureEnabled(const QString& identifier, const QDateTime& now) const;

    // The date of the first action request with this id; nothing when there
    // is no such request or it carries no date.
    std::optional<QDateTime> actionRequestDate(const QString& identifier) const;
};

QMCOREMODEL_EXPORT size_t qHash(const QMClientConfiguration::BooleanItem& item, size_t seed = 0) noexcept;
QMCOREMODEL_EXPORT size_t qHash(const QMClientConfiguration::DateItem& item, size_t seed = 0) noexcept;
QMCOREMODEL_EXPORT size_t qHash(const QMClientConfiguration& configuration, size_t seed = 0) noexcept;
