#pragma once
// The facts the application tells the customer-messaging service about the
// signed-in user: who the user is, how much they journal, which reminders
// they use and a few system facts (the attribute records), and two events.
// Each record knows its wire form (a JSON object, optional fields left out)
// and a hash over all its fields, by which the reporter recognises records
// it has already handed over in this run.
//
// Users are named only by the external identifier: the SHA-256 of their
// userID, never the userID itself.
//
// The builders read the main context and the preferences: main thread only.
// The records are plain values and may cross threads.

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QMUser;
class QMXPrefs;

namespace platform {
class ManagedObjectContext;
}

enum class QMXBrazeEventName { firstLaunch, journalCreated };
// "first_launch", "journal_created".
QString QMXBrazeEventNameText(QMXBrazeEventName name);

class QMXBrazeMessage {
public:
    virtual ~QMXBrazeMessage() = default;
    // Equal records hash equally within one run.
    virtual std::size_t messageHash() const = 0;
    // The record as a JSON object; nothing when it cannot be written.
    virtual std::optional<nlohmann::json> jsonDictionary() const = 0;
};

// Marks the four attribute records; the event is a message only.
class QMXBrazeAttributes : public QMXBrazeMessage { };

using QMXBrazeMessages = QList<std::shared_ptr<const QMXBrazeMessage>>;

struct QMXBrazeAttributesUser final : QMXBrazeAttributes {
    QString userID;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QStringList> accountType;

    std::size_t messageHash() const override;
    std::optional<nlohmann::json> jsonDictionary() const override;
    bool operator==(const QMXBrazeAttributesUser&) const = default;
};

struct QMXBrazeAttributesStats final : QMXBrazeAttributes {
    QString userID;
    std::optional<QDateTime> dateFirstEntry;
    std::optional<QDateTime> dateLastEntry;
    qint64 numberOfEntries = 0;
    qint64 numberOfJournals = 0;
    qint64 streak = 0;

    std::size_t messageHash() const override;
    std::optional<nlohmann::json> jsonDictionary() const override;
    bool operator==(const QMXBrazeAttributesStats&) const = default;
};

struct QMXBrazeAttributesSettings final : QMXBrazeAttributes {
    QString userID;
    bool dailyRemindersEnabled = false;
    bool customRemindersEnabled = false;

    std::size_t messageHash() const override;
    std::optional<nlohmann::json> jsonDictionary() const override;
    bool operator==(const QMXBrazeAttributesSettings&) const = default;
};

struct QMXBrazeSystemAttributes final : QMXBrazeAttributes {
    QString userID;
    std::optional<QString> country;
    std::optional<QString> language;
    QString timezone;
    QDateTime lastSessionDate;
    qint64 sessionCount = 0;

    std::size_t messageHash() const override;
    std::optional<nlohmann::json> jsonDictionary() const override;
    bool operator==(const QMXBrazeSystemAttributes&) const = default;
};

struct QMXBrazeEvent final : QMXBrazeMessage {
    QString userID;
    QMXBrazeEventName name = QMXBrazeEventName::firstLaunch;
    QDateTime time;

    std::size_t messageHash() const override;
    std::optional<nlohmann::json> jsonDictionary() const override;
    bool operator==(const QMXBrazeEvent&) const = default;
};

// The service's reply: {"message": "…"}; nothing when the bytes are not
// such an object.
struct QMXBrazeResponse {
    QString message;
    static std::optional<QMXBrazeResponse> decode(const QByteArray& bytes);
};

// 2024-03-05T14:07:09Z: UTC, whole seconds.
QString QMXBrazeDateText(const QDateTime& date);

// What the builders read besides the store; each part may be replaced
// (tests). Defaults: the shared kit preferences, the reminders manager, the
// system locale and time zone, the clock.
struct QMXBrazeRecordSources {
    std::function<QMXPrefs&()> prefs;
    std::function<bool()> haveReminders;
    std::function<std::optional<QString>()> country;
    std::function<std::optional<QString>()> language;
    std::function<QString()> timeZone;
    std::function<QDateTime()> now;

    static QMXBrazeRecordSources system();
};

namespace QMXBrazeRecordBuilders {
// 64 lowercase hex digits of SHA-256 over the userID's UTF-8; nothing for a
// user without userID.
std::optional<QString> externalUserID(QMUser* user);
// Every builder answers nothing without a context, a current user or an
// external identifier.
std::optional<QMXBrazeAttributesUser> userAttributes(platform::ManagedObjectContext* context);
// The store's part of the statistics; the streak is the caller's to fill
// (it is computed away from the main thread).
std::optional<QMXBrazeAttributesStats> statsAttributesWithoutStreak(platform::ManagedObjectContext* context);
std::optional<QMXBrazeAttributesSettings> settingsAttributes(
    platform::ManagedObjectContext* context, const QMXBrazeRecordSources& sources);
std::optional<QMXBrazeSystemAttributes> systemAttributes(
    platform::ManagedObjectContext* context, const QMXBrazeRecordSources& sources);
// One event per name, in order, each stamped when it is built.
QList<QMXBrazeEvent> events(
    const QList<QMXBrazeEventName>& names, const QString& externalID, const std::function<QDateTime()>& now);
} // namespace QMXBrazeRecordBuilders
