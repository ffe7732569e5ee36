// The attribute records and events told to the customer-messaging service, with their hashes and
// JSON.
#include "Quillmark/Marketing/QMXBrazeRecords.h"

#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/Reminders/RemindersManager.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>

namespace {

// Boost's combine: order matters, so fields in declaration order give a
// hash over the whole record.
void combine(std::size_t& seed, std::size_t value)
{
    // Unsigned arithmetic wraps round on overflow, so every seed and value is allowed.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
void add(std::size_t& seed, const QString& text)
{
    combine(seed, qHash(text));
}
void add(std::size_t& seed, qint64 number)
{
    combine(seed, std::hash<qint64> {}(number));
}
void add(std::size_t& seed, bool flag)
{
    combine(seed, flag ? 1 : 2);
}
void add(std::size_t& seed, const QDateTime& date)
{
    combine(seed, std::hash<qint64> {}(date.toMSecsSinceEpoch()));
}
// The length goes in first, so that the end of the list is part of the hash and items cannot pass
// for the field that follows.
void add(std::size_t& seed, const QStringList& list)
{
    add(seed, static_cast<qint64>(list.size()));
    for (const QString& item : list)
        add(seed, item);
}
// Presence is hashed before the value, so an absent text and an empty one differ. The template
// stands after the plain overloads because its inner calls look them up from here.
template <class T> void add(std::size_t& seed, const std::optional<T>& value)
{
    add(seed, value.has_value());
    if (value)
        add(seed, *value);
}

// The JSON library expects UTF-8, which is what toStdString() gives.
nlohmann::json text(const QString& value)
{
    return value.toStdString();
}

nlohmann::json textList(const QStringList& list)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString& item : list)
        array.push_back(item.toStdString());
    return array;
}

QMUser* currentUser(platform::ManagedObjectContext* context)
{
    return context ? QMUser::currentUserInContext(*context) : nullptr;
}

std::optional<QString> externalIDIn(platform::ManagedObjectContext* context)
{
    return QMXBrazeRecordBuilders::externalUserID(currentUser(context));
}

// Only a null string counts as absent. An empty one is kept and is sent as empty text.
std::optional<QString> presentText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

// These texts are what the service receives. A new enumerator needs a case here, or its events go
// out with an empty name.
QString QMXBrazeEventNameText(QMXBrazeEventName name)
{
    switch (name) {
    case QMXBrazeEventName::firstLaunch:
        return QStringLiteral("first_launch");
    case QMXBrazeEventName::journalCreated:
        return QStringLiteral("journal_created");
    }
    return {};
}

// The Z is a quoted literal and converts nothing, so toUTC() has to come first: 01:30:00 two hours
// east of UTC becomes 23:30:00Z of the day before. Milliseconds are dropped.
QString QMXBrazeDateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Each record type starts from its own seed, 1 to 5, so equal fields in different types still hash
// apart. A field added to the JSON must be added here too, or the manager will not notice when it
// changes.
std::size_t QMXBrazeAttributesUser::messageHash() const
{
    std::size_t seed = 1;
    add(seed, userID);
    add(seed, email);
    add(seed, name);
    add(seed, accountType);
    return seed;
}

std::optional<nlohmann::json> QMXBrazeAttributesUser::jsonDictionary() const
{
    nlohmann::json object = { { "external_id", text(userID) } };
    // An absent value leaves its key out instead of sending null.
    if (email)
        object["email"] = text(*email);
    if (name)
        object["name"] = text(*name);
    if (accountType)
        object["account_type"] = textList(*accountType);
    return object;
}

// Covers the streak, so the hash is only meaningful once the streak has been filled in.
std::size_t QMXBrazeAttributesStats::messageHash() const
{
    std::size_t seed = 2;
    add(seed, userID);
    add(seed, dateFirstEntry);
    add(seed, dateLastEntry);
    add(seed, numberOfEntries);
    add(seed, numberOfJournals);
    add(seed, streak);
    return seed;
}

// The counts and the streak are always written, zero included; the dates appear only when there is
// an entry with a valid one.
std::optional<nlohmann::json> QMXBrazeAttributesStats::jsonDictionary() const
{
    nlohmann::json object = { { "external_id", text(userID) }, { "total_number_entries", numberOfEntries },
        { "total_number_journals", numberOfJournals }, { "streak", streak } };
    if (dateFirstEntry)
        object["date_first_entry"] = text(QMXBrazeDateText(*dateFirstEntry));
    if (dateLastEntry)
        object["date_last_entry"] = text(QMXBrazeDateText(*dateLastEntry));
    return object;
}

std::size_t QMXBrazeAttributesSettings::messageHash() const
{
    std::size_t seed = 3;
    add(seed, userID);
    add(seed, dailyRemindersEnabled);
    add(seed, customRemindersEnabled);
    return seed;
}

std::optional<nlohmann::json> QMXBrazeAttributesSettings::jsonDictionary() const
{
    return nlohmann::json { { "external_id", text(userID) }, { "daily_reminders_enabled_mac", dailyRemindersEnabled },
        { "custom_reminders_enabled_mac", customRemindersEnabled } };
}

// Includes the session date, which the builder sets to the current time, so two records built at
// different moments normally hash apart.
std::size_t QMXBrazeSystemAttributes::messageHash() const
{
    std::size_t seed = 4;
    add(seed, userID);
    add(seed, country);
    add(seed, language);
    add(seed, timezone);
    add(seed, lastSessionDate);
    add(seed, sessionCount);
    return seed;
}

// Without a valid date there is no dictionary at all, and the network client then leaves the
// record out of the array.
std::optional<nlohmann::json> QMXBrazeSystemAttributes::jsonDictionary() const
{
    if (!lastSessionDate.isValid())
        return std::nullopt;
    nlohmann::json object = { { "external_id", text(userID) }, { "time_zone", text(timezone) },
        { "date_of_last_session", text(QMXBrazeDateText(lastSessionDate)) }, { "session_count_mac", sessionCount } };
    if (country)
        object["country"] = text(*country);
    if (language)
        object["language"] = text(*language);
    return object;
}

std::size_t QMXBrazeEvent::messageHash() const
{
    std::size_t seed = 5;
    add(seed, userID);
    // A scoped enumeration does not convert by itself; the cast picks the integer overload.
    add(seed, static_cast<qint64>(name));
    add(seed, time);
    return seed;
}

std::optional<nlohmann::json> QMXBrazeEvent::jsonDictionary() const
{
    if (!time.isValid())
        return std::nullopt;
    return nlohmann::json { { "external_id", text(userID) }, { "name", text(QMXBrazeEventNameText(name)) },
        { "time", text(QMXBrazeDateText(time)) } };
}

std::optional<QMXBrazeResponse> QMXBrazeResponse::decode(const QByteArray& bytes)
{
    // The last argument turns exceptions off: malformed bytes give a discarded value, which is not
    // an object and so ends at the next test.
    const nlohmann::json parsed
        = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    const auto message = parsed.find("message");
    // The type is tested before get(), which would throw for another one; {"message":7} therefore
    // decodes to nothing.
    if (message == parsed.end() || !message->is_string())
        return std::nullopt;
    return QMXBrazeResponse { QString::fromStdString(message->get<std::string>()) };
}

// Every source is a function, so a change of locale, time zone or preferences can show in the next
// record without building the sources again.
QMXBrazeRecordSources QMXBrazeRecordSources::system()
{
    QMXBrazeRecordSources sources;
    sources.prefs = []() -> QMXPrefs& { return QMXPrefs::sharedPrefs(); };
    sources.haveReminders = [] {
        const std::optional<QMReminderList> reminders = RemindersManager::sharedManager().reminders();
        // No list and an empty list both mean that there are no reminders.
        return reminders && !reminders->isEmpty();
    };
    sources.country = []() -> std::optional<QString> {
        const QLocale locale = QLocale::system();
        // AnyTerritory means that the locale names no particular country, so none is reported.
        if (locale.territory() == QLocale::AnyTerritory)
            return std::nullopt;
        const QString code = QLocale::territoryToCode(locale.territory());
        return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    };
    sources.language = []() -> std::optional<QString> {
        // The list is in order of preference, so its first item is the user's main interface
        // language.
        const QStringList languages = QLocale::system().uiLanguages();
        return languages.isEmpty() ? std::nullopt : std::optional<QString>(languages.first());
    };
    sources.timeZone = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    sources.now = [] { return QMClock::currentDateUtc(); };
    return sources;
}

namespace QMXBrazeRecordBuilders {

// The service gets a digest of the user identifier, not the identifier itself. Attributes and
// events both use this function, which is what ties them to the same user; a change to the digest
// or its letter case would put later records under a different identifier.
std::optional<QString> externalUserID(QMUser* user)
{
    if (!user)
        return std::nullopt;
    const QString userID = user->userID();
    if (userID.isEmpty())
        return std::nullopt;
    return qm_SHA256(userID.toUtf8()).toLower();
}

std::optional<QMXBrazeAttributesUser> userAttributes(platform::ManagedObjectContext* context)
{
    QMUser* user = currentUser(context);
    const std::optional<QString> externalID = externalUserID(user);
    if (!externalID)
        return std::nullopt;
    QMXBrazeAttributesUser record;
    record.userID = *externalID;
    record.email = presentText(user->email());
    record.name = presentText(user->displayName());
    // The real name steps in only when the display name is null; an empty display name is kept.
    if (!record.name)
        record.name = presentText(user->realName());
    // Absent, or holding anything but text, leaves the key out.
    const QVariant stored = user->valueForKey(QStringLiteral("authTypes"));
    if (stored.isValid() && !stored.isNull()) {
        bool allText = true;
        QStringList types;
        // A string list also converts to a variant list, so it is excluded by type and takes the
        // other branch. Other lists are checked item by item, because a plain conversion would
        // turn numbers into text: a list of "a" and 5 is given up at the 5.
        if (stored.canConvert<QVariantList>() && stored.metaType().id() != QMetaType::QStringList) {
            for (const QVariant& item : stored.toList()) {
                if (item.metaType().id() != QMetaType::QString) {
                    allText = false;
                    break;
                }
                types.append(item.toString());
            }
        } else {
            types = user->authTypes();
        }
        // An empty list passes and is sent as [], unlike a missing one.
        if (allText)
            record.accountType = types;
    }
    return record;
}

// The streak is left for the caller to fill in. An external identifier can only come from a user
// found in a context, so the context is not null once the first test has passed.
std::optional<QMXBrazeAttributesStats> statsAttributesWithoutStreak(platform::ManagedObjectContext* context)
{
    const std::optional<QString> externalID = externalIDIn(context);
    if (!externalID)
        return std::nullopt;
    QMXBrazeAttributesStats record;
    record.userID = *externalID;
    // An entry without a valid creation date is treated like no entry, so no unusable date reaches
    // the JSON.
    if (QMEntry* oldest = QMEntryQueries::oldestEntry(*context); oldest && oldest->creationDate().isValid())
        record.dateFirstEntry = oldest->creationDate();
    if (QMEntry* latest = QMEntryQueries::latestEntry(*context); latest && latest->creationDate().isValid())
        record.dateLastEntry = latest->creationDate();
    const QList<QMJournal*> journals = QMJournal::allVisibleJournals(*context);
    record.numberOfJournals = journals.size();
    // Counts the entries of exactly the visible journals counted above, so the two numbers belong
    // together.
    record.numberOfEntries = static_cast<qint64>(QMEntryQueries::countOfEntriesInJournals(journals, *context));
    return record;
}

// Calls sources.prefs and sources.haveReminders without testing them, so both must be set; the
// manager tests the first before calling.
std::optional<QMXBrazeAttributesSettings> settingsAttributes(
    platform::ManagedObjectContext* context, const QMXBrazeRecordSources& sources)
{
    const std::optional<QString> externalID = externalIDIn(context);
    if (!externalID)
        return std::nullopt;
    QMXPrefs& prefs = sources.prefs();
    QMXBrazeAttributesSettings record;
    record.userID = *externalID;
    record.dailyRemindersEnabled = prefs.shouldShowDailyPrompt();
    // Needs both a reminder and the switch: three reminders with the switch off give false.
    // Without reminders the switch is not read.
    record.customRemindersEnabled = sources.haveReminders() && prefs.remindersEnabled();
    return record;
}

// All sources used here must be set. The session date is the moment the record is built.
std::optional<QMXBrazeSystemAttributes> systemAttributes(
    platform::ManagedObjectContext* context, const QMXBrazeRecordSources& sources)
{
    const std::optional<QString> externalID = externalIDIn(context);
    if (!externalID)
        return std::nullopt;
    QMXBrazeSystemAttributes record;
    record.userID = *externalID;
    record.country = sources.country();
    record.language = sources.language();
    record.timezone = sources.timeZone();
    record.lastSessionDate = sources.now();
    record.sessionCount = sources.prefs().sessionCount();
    return record;
}

// Gives one event per name, in the same order and with duplicates kept. The clock is read for each
// event, so times within one list may differ slightly.
QList<QMXBrazeEvent> events(
    const QList<QMXBrazeEventName>& names, const QString& externalID, const std::function<QDateTime()>& now)
{
    QList<QMXBrazeEvent> result;
    for (QMXBrazeEventName name : names) {
        QMXBrazeEvent event;
        event.userID = externalID;
        event.name = name;
        event.time = now();
        result.append(event);
    }
    return result;
}

} // namespace QMXBrazeRecordBuilders
