#pragma once
// A writing reminder: a wall-clock time, the days it fires on, the text it
// shows, and the journal, tags and template the entry written in answer
// starts with. A plain value object (no store entity), kept by the kit as
// one keyed archive of the whole list.
//
// Hour and minute are read in the current calendar and time zone at the
// moment of each computation; no zone is stored. Every property is atomic.
// Each set of one of the observable properties (see observableData) after
// construction posts QMReminderDidChangeNotification on the default
// notification centre, synchronously on the setting thread, with the
// reminder as sender; values given during construction or decoding announce
// nothing.

#include "qmcoreentities_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMJournal;

inline const QString QMReminderDidChangeNotification = QStringLiteral("QMReminderDidChangeNotification");

// The recurrence bits. Monday is the lowest bit; the calendar numbers
// weekdays from Sunday (1) to Saturday (7).
enum QMReminderRecurrence : qint64 {
    QMReminderRecurrenceMonday = 0x001,
    QMReminderRecurrenceTuesday = 0x002,
    QMReminderRecurrenceWednesday = 0x004,
    QMReminderRecurrenceThursday = 0x008,
    QMReminderRecurrenceFriday = 0x010,
    QMReminderRecurrenceSaturday = 0x020,
    QMReminderRecurrenceSunday = 0x040,
    QMReminderRecurrenceStartOfMonth = 0x080,
    QMReminderRecurrenceEndOfMonth = 0x100,
    QMReminderRecurrenceEveryDay = 0x7F,
    QMReminderRecurrenceWeekdays = 0x1F,
};

// Hour and minute of a reminder (the other components are not kept).
struct QMReminderDateComponents {
    qint64 hour = 0;
    qint64 minute = 0;
    friend bool operator==(const QMReminderDateComponents&, const QMReminderDateComponents&) = default;
};

class QMCOREENTITIES_EXPORT QMReminder : public platform::Codable {
public:
    // The archived class name and the allow-lists of the archives.
    static inline const QString archivedClassName = QStringLiteral("QMReminder");

    // Disabled, 00:00, never, the default message, a new identifier.
    QMReminder();
    // Decoding: starts bare (no default message); see the archive keys in
    // encode(). A missing identifier gets a new one.
    explicit QMReminder(platform::KeyedUnarchiver& unarchiver);
    ~QMReminder() override;
    QMReminder(const QMReminder&) = delete;
    QMReminder& operator=(const QMReminder&) = delete;

    // A new reminder made with the default values and then given all ten
    // stored values of this one, identifier included (a copy is the same
    // reminder); it announces each value it receives.
    std::shared_ptr<QMReminder> copy() const;

    // --- Stored properties ---
    bool enabled() const;
    void setEnabled(bool enabled);
    // Absent (null QString) after decoding an archive without one.
    QString message() const;
    void setMessage(const QString& message);
    qint64 hour() const;
    void setHour(qint64 hour);
    qint64 minute() const;
    void setMinute(qint64 minute);
    qint64 recurrence() const;
    void setRecurrence(qint64 recurrence);
    std::optional<QStringList> tagNames() const;
    void setTagNames(const std::optional<QStringList>& tagNames);
    // The journal's object URI as an absolute string; absent or empty means
    // the default journal.
    QString journalURI() const;
    void setJournalURI(const QString& journalURI);
    QString templateIdentifier() const;
    void setTemplateIdentifier(const QString& templateIdentifier);
    // Template markdown of older versions; takes no part in equality.
    QString templateString() const;
    void setTemplateString(const QString& templateString);
    // 36 characters, upper case, 8-4-4-4-12. Not observable.
    QString identifier() const;
    void setIdentifier(const QString& identifier);

    // --- Derived properties ---
    QMReminderDateComponents dateComponents() const;
    // Copies hour and minute (two announcements).
    void setDateComponents(const QMReminderDateComponents& components);
    bool hasMondayRecurrence() const { return hasRecurrence(QMReminderRecurrenceMonday); }
    bool hasTuesdayRecurrence() const { return hasRecurrence(QMReminderRecurrenceTuesday); }
    bool hasWednesdayRecurrence() const { return hasRecurrence(QMReminderRecurrenceWednesday); }
    bool hasThursdayRecurrence() const { return hasRecurrence(QMReminderRecurrenceThursday); }
    bool hasFridayRecurrence() const { return hasRecurrence(QMReminderRecurrenceFriday); }
    bool hasSaturdayRecurrence() const { return hasRecurrence(QMReminderRecurrenceSaturday); }
    bool hasSundayRecurrence() const { return hasRecurrence(QMReminderRecurrenceSunday); }
    bool hasStartOfMonthRecurrence() const { return hasRecurrence(QMReminderRecurrenceStartOfMonth); }
    bool hasEndOfMonthRecurrence() const { return hasRecurrence(QMReminderRecurrenceEndOfMonth); }
    void setHasMondayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceMonday, on); }
    void setHasTuesdayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceTuesday, on); }
    void setHasWednesdayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceWednesday, on); }
    void setHasThursdayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceThursday, on); }
    void setHasFridayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceFriday, on); }
    void setHasSaturdayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceSaturday, on); }
    void setHasSundayRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceSunday, on); }
    void setHasStartOfMonthRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceStartOfMonth, on); }
    void setHasEndOfMonthRecurrence(bool on) { setRecurrenceBit(QMReminderRecurrenceEndOfMonth, on); }
    // Calendar weekday 1 (Sunday) to 7 (Saturday); any other number changes
    // nothing.
    void setWeekdayRecurrenceValue(bool on, int weekday);
    // The nine observable properties by name: "enabled", "message", "hour",
    // "minute", "recurrence", "tagNames", "templateString",
    // "templateIdentifier", "journalURI".
    QVariantMap observableData() const;

    // --- Equality and description ---
    // All stored values but templateString are equal.
    bool isEqual(const QMReminder& other) const;
    size_t hash() const;
    // "<QMReminder: 0x… '(on) message 09:05 Mon, Tue'>".
    QString description() const;

    // --- Journal ---
    // The reminder's journal in `context` (call on its queue): without a
    // journal URI the context's default journal, which is then stored; a URI
    // that names no journal there gives the default journal (not stored).
    QMJournal* journalInContext(platform::ManagedObjectContext& context);
    void setJournal(QMJournal* journal);

    // --- Occurrences (current calendar and zone) ---
    // The next occurrence after the clock's now (the system clock by default).
    std::optional<QDateTime> nextOccurrence() const;
    std::optional<QDateTime> nextOccurrence(const QMClock& clock) const;
    // The first time strictly after `date` (plus a second) at hour:minute:00
    // on a day the recurrence names; absent for recurrence 0 or bits without
    // meaning (the latter reported as an internal inconsistency).
    std::optional<QDateTime> nextOccurrenceAfterDate(const QDateTime& date) const;
    bool matchesDate(const QDateTime& date) const;
    // The enabled reminder with the earliest next occurrence after `date`;
    // ties go to the one first in `reminders`.
    static std::shared_ptr<QMReminder> nextEnabledReminderFromArray(
        const QList<std::shared_ptr<QMReminder>>& reminders, const QDateTime& date);

    // --- Summaries (user interface, main thread) ---
    // "<time> - <recurrence>".
    QString schedulingSummary() const;
    // Today's hour:minute in the short time style.
    QString timeSummary() const;
    // "Daily", "Weekdays", short day names, "First", "Last", or "Never",
    // joined by ", ".
    QString recurrenceSummary() const;
    static QString shortDescriptionForRecurrenceOption(qint64 option);
    // Calls `block` with each set bit of the nine, lowest first.
    static void enumerateRecurrenceOptions(qint64 value, const std::function<void(qint64)>& block);

    // --- Archive ---
    QString className() const override { return archivedClassName; }
    // Keys in this order: "enabled", "message", "hour", "minute",
    // "recurrence", "tagNames", "journal", "template", "templateIdentifier",
    // "identifier".
    void encode(platform::KeyedArchiver& archiver) const override;
    // Makes QMReminder decodable (idempotent).
    static void registerArchivedClass();
    // The list as the kit keeps it: one archive whose root is an array of
    // reminders.
    static QMResult<QByteArray> archivedDataWithReminders(const QList<std::shared_ptr<QMReminder>>& reminders);
    // The list in `data`, decoded with only the array and QMReminder
    // allowed; absent when the data is damaged or holds anything else.
    static std::optional<QList<std::shared_ptr<QMReminder>>> remindersFromArchivedData(const QByteArray& data);

private:
    bool hasRecurrence(qint64 bit) const { return (recurrence() & bit) == bit; }
    void setRecurrenceBit(qint64 bit, bool on);
    // Posts the change notification once observation has started.
    void didChange() const;

    mutable std::mutex m_mutex;
    bool m_observing = false;
    bool m_enabled = false;
    QString m_message;
    qint64 m_hour = 0;
    qint64 m_minute = 0;
    qint64 m_recurrence = 0;
    std::optional<QStringList> m_tagNames;
    QString m_journalURI;
    QString m_templateIdentifier;
    QString m_templateString;
    QString m_identifier;
};
