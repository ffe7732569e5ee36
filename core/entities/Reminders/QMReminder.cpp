// A writing reminder: its values, copies and change notices, date components and next occurrence.
#include "core/entities/Reminders/QMReminder.h"
#include "core/foundation/Types/QMUUID.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QUuid>

#include <mutex>

namespace {

// Keeps a reminder's values behind one mutex and posts a change notice after each observable set.
// The accessors come from two macros that lock, store, unlock and then call didChange; copying,
// bit changes and journal changes are built on those accessors, while the date components, the
// observable map and encoding lock once and read the members directly. Neither may be mixed:
// calling an accessor with the mutex held would lock it twice. For storage, a list is wrapped in
// an array root, and decoding registers both archived classes before it reads.
QString defaultMessage()
{
    return QMCoreLocalizedString(QStringLiteral("It's time to write in your journal."),
        QStringLiteral("Name of a reminder to write in your journal"));
}

// The root of the list archive: an ordered list of reminders.
class QMReminderArray : public platform::Codable {
public:
    // The class name and the NS.objects key follow the layout that Foundation's keyed archives use
    // for an array.
    static inline const QString archivedClassName = QStringLiteral("NSArray");

    QMReminderArray() = default;
    // Reads the key that encode() writes. Null entries are looked for later, in
    // remindersFromArchivedData.
    explicit QMReminderArray(platform::KeyedUnarchiver& unarchiver)
        : reminders(unarchiver.decodeObjectsOfClass<QMReminder>(QStringLiteral("NS.objects")))
    {
    }
    QString className() const override { return archivedClassName; }
    void encode(platform::KeyedArchiver& archiver) const override
    {
        archiver.encodeObjects(QStringLiteral("NS.objects"), reminders);
    }

    QList<std::shared_ptr<QMReminder>> reminders;
};

// Two absent values are equal; absent and empty are not.
bool sameOptional(const QString& a, const QString& b)
{
    // QString's == treats a null and an empty string as equal, so the null states are compared
    // too: QString() against "" passes a == b but fails the isNull test, giving false.
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

QMReminder::QMReminder()
    : m_message(defaultMessage())
    , m_identifier(QMHyphenatedUUIDString())
{
    // From here on the setters announce. The values above are written straight into the members,
    // so construction posts nothing.
    m_observing = true;
}

// Keys tested with containsValue leave their member null or unset when missing, so a missing
// message stays absent instead of becoming the default text. Two keys differ from their members'
// names: "journal" fills m_journalURI and "template" fills m_templateString. They have to match
// encode().
QMReminder::QMReminder(platform::KeyedUnarchiver& unarchiver)
{
    m_enabled = unarchiver.decodeBool(QStringLiteral("enabled"));
    if (unarchiver.containsValue(QStringLiteral("message")))
        m_message = unarchiver.decodeString(QStringLiteral("message"));
    m_hour = unarchiver.decodeInt64(QStringLiteral("hour"));
    m_minute = unarchiver.decodeInt64(QStringLiteral("minute"));
    m_recurrence = unarchiver.decodeInt64(QStringLiteral("recurrence"));
    if (unarchiver.containsValue(QStringLiteral("tagNames"))) {
        QStringList names;
        for (const QVariant& name : unarchiver.decodeList(QStringLiteral("tagNames"))) {
            // The exact type is tested because toString() would quietly turn a number into text.
            if (name.metaType() != QMetaType::fromType<QString>()) {
                // The error is handed to the unarchiver and reading of the names stops at the
                // first bad value.
                unarchiver.failWithError(QMError(QMCocoaErrorDomain, QMCoderReadCorruptError,
                    { { QMLocalizedDescriptionKey, QStringLiteral("tagNames holds a value that is no string") } }));
                break;
            }
            names.append(name.toString());
        }
        // A stored empty list becomes a set but empty optional, which isEqual tells apart from no
        // list at all.
        m_tagNames = names;
    }
    if (unarchiver.containsValue(QStringLiteral("journal")))
        m_journalURI = unarchiver.decodeString(QStringLiteral("journal"));
    if (unarchiver.containsValue(QStringLiteral("template")))
        m_templateString = unarchiver.decodeString(QStringLiteral("template"));
    if (unarchiver.containsValue(QStringLiteral("templateIdentifier")))
        m_templateIdentifier = unarchiver.decodeString(QStringLiteral("templateIdentifier"));
    m_identifier = unarchiver.decodeString(QStringLiteral("identifier"));
    // One test covers both a missing and an empty identifier, so a decoded reminder always has
    // one.
    if (m_identifier.isEmpty())
        m_identifier = QMHyphenatedUUIDString();
    m_observing = true;
}

QMReminder::~QMReminder() = default;

// The new object is already observing when its setters run, so nine notices go out with the copy
// as sender; setIdentifier posts none. A stored property added to the class needs a line here as
// well as in encode() and the decoding constructor.
std::shared_ptr<QMReminder> QMReminder::copy() const
{
    auto copy = std::make_shared<QMReminder>();
    copy->setEnabled(enabled());
    copy->setMessage(message());
    copy->setHour(hour());
    copy->setMinute(minute());
    copy->setRecurrence(recurrence());
    copy->setTagNames(tagNames());
    copy->setJournalURI(journalURI());
    copy->setTemplateIdentifier(templateIdentifier());
    copy->setTemplateString(templateString());
    copy->setIdentifier(identifier());
    return copy;
}

// The flag is read under the lock, but the notice is posted after the lock is released. Observers
// run synchronously on this thread and may call the getters, which would deadlock on the
// non-recursive mutex if it were still held.
void QMReminder::didChange() const
{
    bool observing = false;
    {
        std::lock_guard lock(m_mutex);
        observing = m_observing;
    }
    if (observing)
        platform::NotificationCenter::defaultCenter().post(QMReminderDidChangeNotification, this);
}

// Getters return a copy made under the lock. In the setter the inner braces matter: they release
// the mutex before didChange() locks it again. There is no comparison with the old value, so
// setting an equal value still posts. The last argument is false for the identifier alone, which
// changes silently.
#define QM_REMINDER_PROPERTY(Type, getter, setter, member, observable)                                                 \
    Type QMReminder::getter() const                                                                                    \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void QMReminder::setter(const Type& value)                                                                         \
    {                                                                                                                  \
        {                                                                                                              \
            std::lock_guard lock(m_mutex);                                                                             \
            member = value;                                                                                            \
        }                                                                                                              \
        if (observable)                                                                                                \
            didChange();                                                                                               \
    }

QM_REMINDER_PROPERTY(QString, message, setMessage, m_message, true)
QM_REMINDER_PROPERTY(std::optional<QStringList>, tagNames, setTagNames, m_tagNames, true)
QM_REMINDER_PROPERTY(QString, journalURI, setJournalURI, m_journalURI, true)
QM_REMINDER_PROPERTY(QString, templateIdentifier, setTemplateIdentifier, m_templateIdentifier, true)
QM_REMINDER_PROPERTY(QString, templateString, setTemplateString, m_templateString, true)
QM_REMINDER_PROPERTY(QString, identifier, setIdentifier, m_identifier, false)
#undef QM_REMINDER_PROPERTY

#define QM_REMINDER_SCALAR(Type, getter, setter, member)                                                               \
    Type QMReminder::getter() const                                                                                    \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void QMReminder::setter(Type value)                                                                                \
    {                                                                                                                  \
        {                                                                                                              \
            std::lock_guard lock(m_mutex);                                                                             \
            member = value;                                                                                            \
        }                                                                                                              \
        didChange();                                                                                                   \
    }

QM_REMINDER_SCALAR(bool, enabled, setEnabled, m_enabled)
QM_REMINDER_SCALAR(qint64, hour, setHour, m_hour)
QM_REMINDER_SCALAR(qint64, minute, setMinute, m_minute)
QM_REMINDER_SCALAR(qint64, recurrence, setRecurrence, m_recurrence)
#undef QM_REMINDER_SCALAR

QMReminderDateComponents QMReminder::dateComponents() const
{
    // One lock covers both members, so the pair is read at a single moment.
    std::lock_guard lock(m_mutex);
    return { m_hour, m_minute };
}

void QMReminder::setDateComponents(const QMReminderDateComponents& components)
{
    // Observers of the first notice see the new hour with the old minute: going from 08:30 to
    // 09:05, they read 09:30 before the second notice arrives.
    setHour(components.hour);
    setMinute(components.minute);
}

void QMReminder::setRecurrenceBit(qint64 bit, bool on)
{
    // Other bits are kept. Turning Monday off in Weekdays gives 0x1F & ~0x01 = 0x1E, and turning
    // Sunday on gives 0x1F | 0x40 = 0x5F. A notice is posted even if the bit already had that
    // state.
    const qint64 current = recurrence();
    setRecurrence(on ? (current | bit) : (current & ~bit));
}

void QMReminder::setWeekdayRecurrenceValue(bool on, int weekday)
{
    // Indexed by calendar weekday less one, so Sunday comes first here although its bit is the
    // highest of the seven: weekday 1 gives 0x40 and weekday 2 gives 0x01.
    static constexpr qint64 bitForWeekday[] = {
        QMReminderRecurrenceSunday,
        QMReminderRecurrenceMonday,
        QMReminderRecurrenceTuesday,
        QMReminderRecurrenceWednesday,
        QMReminderRecurrenceThursday,
        QMReminderRecurrenceFriday,
        QMReminderRecurrenceSaturday,
    };
    // Keeps the index within 0 to 6; a rejected number posts no notice either.
    if (weekday < 1 || weekday > 7)
        return;
    setRecurrenceBit(bitForWeekday[weekday - 1], on);
}

QVariantMap QMReminder::observableData() const
{
    // The members are read directly because the getters would take this same mutex again. Absent
    // tag names keep their key with an invalid QVariant as value, and the identifier is left out,
    // in line with its silent setter.
    std::lock_guard lock(m_mutex);
    return {
        { QStringLiteral("enabled"), m_enabled },
        { QStringLiteral("message"), m_message },
        { QStringLiteral("hour"), m_hour },
        { QStringLiteral("minute"), m_minute },
        { QStringLiteral("recurrence"), m_recurrence },
        { QStringLiteral("tagNames"), m_tagNames ? QVariant(*m_tagNames) : QVariant() },
        { QStringLiteral("templateString"), m_templateString },
        { QStringLiteral("templateIdentifier"), m_templateIdentifier },
        { QStringLiteral("journalURI"), m_journalURI },
    };
}

bool QMReminder::isEqual(const QMReminder& other) const
{
    // A reminder equals itself without taking any lock.
    if (&other == this)
        return true;
    // Each getter releases its lock before the next one runs, so the two reminders' mutexes are
    // never held together and opposite comparisons on two threads cannot deadlock. Absent and
    // empty differ for the strings and for the tag names.
    return enabled() == other.enabled() && sameOptional(message(), other.message())
        && dateComponents() == other.dateComponents() && recurrence() == other.recurrence()
        && tagNames() == other.tagNames() && sameOptional(templateIdentifier(), other.templateIdentifier())
        && sameOptional(journalURI(), other.journalURI()) && sameOptional(identifier(), other.identifier());
}

// Must use only values that isEqual compares, so templateString has to stay out. Tag names are
// left out too, which is allowed: reminders that differ only in tags share a hash and isEqual
// separates them.
size_t QMReminder::hash() const
{
    return qHash(message()) ^ qHash(hour()) ^ qHash(minute()) ^ qHash(recurrence()) ^ size_t(enabled() ? 1 : 0)
        ^ qHash(templateIdentifier()) ^ qHash(journalURI()) ^ qHash(identifier());
}

QString QMReminder::description() const
{
    // Width 2 with a zero fill turns hour 9 and minute 5 into 09:05.
    const QString text = QStringLiteral("(%1) %2 %3:%4 %5")
                             .arg(enabled() ? QStringLiteral("on") : QStringLiteral("off"), message())
                             .arg(hour(), 2, 10, QLatin1Char('0'))
                             .arg(minute(), 2, 10, QLatin1Char('0'))
                             .arg(recurrenceSummary());
    return QStringLiteral("<%1: 0x%2 '%3'>").arg(className()).arg(quintptr(this), 0, 16).arg(text);
}

QMJournal* QMReminder::journalInContext(platform::ManagedObjectContext& context)
{
    const QString uri = journalURI();
    // A null and an empty URI both count as no choice. Storing the default journal goes through
    // setJournal, so this lookup can post a change notice.
    if (uri.isEmpty()) {
        QMJournal* journal = QMJournal::defaultJournalInContext(context);
        setJournal(journal);
        return journal;
    }
    if (QMJournal* journal = QMJournal::existingJournalWithURL(QUrl(uri), context))
        return journal;
    // The stored URI is left as it was, so a later call can still find the journal if it exists by
    // then.
    return QMJournal::defaultJournalInContext(context);
}

void QMReminder::setJournal(QMJournal* journal)
{
    // The URI comes from the context's store coordinator. With no journal, context or coordinator,
    // the stored URI is cleared, which means the default journal; that set posts a notice as well.
    platform::ManagedObjectContext* context = journal ? journal->managedObjectContext() : nullptr;
    if (!context || !context->persistentStoreCoordinator()) {
        setJournalURI(QString());
        return;
    }
    setJournalURI(context->persistentStoreCoordinator()->URIRepresentation(journal->objectID()).toString());
}

void QMReminder::encode(platform::KeyedArchiver& archiver) const
{
    // Held for the whole encoding, so the archive gets one consistent set of values; the members
    // are used directly for that reason. Absent strings and tag names are passed as a null
    // QVariant, not as an empty value.
    std::lock_guard lock(m_mutex);
    archiver.encode(QStringLiteral("enabled"), m_enabled);
    archiver.encode(QStringLiteral("message"), m_message.isNull() ? QVariant() : QVariant(m_message));
    archiver.encode(QStringLiteral("hour"), m_hour);
    archiver.encode(QStringLiteral("minute"), m_minute);
    archiver.encode(QStringLiteral("recurrence"), m_recurrence);
    archiver.encode(QStringLiteral("tagNames"), m_tagNames ? QVariant(*m_tagNames) : QVariant());
    archiver.encode(QStringLiteral("journal"), m_journalURI.isNull() ? QVariant() : QVariant(m_journalURI));
    archiver.encode(QStringLiteral("template"), m_templateString.isNull() ? QVariant() : QVariant(m_templateString));
    archiver.encode(QStringLiteral("templateIdentifier"),
        m_templateIdentifier.isNull() ? QVariant() : QVariant(m_templateIdentifier));
    archiver.encode(QStringLiteral("identifier"), m_identifier.isNull() ? QVariant() : QVariant(m_identifier));
}

void QMReminder::registerArchivedClass()
{
    static std::once_flag once;
    // Runs once however many threads arrive together. The array root is registered beside the
    // reminder because a list archive needs both classes to decode.
    std::call_once(once, [] {
        platform::KeyedArchive::registerClass<QMReminder>(archivedClassName);
        platform::KeyedArchive::registerClass<QMReminderArray>(QMReminderArray::archivedClassName);
    });
}

QMResult<QByteArray> QMReminder::archivedDataWithReminders(const QList<std::shared_ptr<QMReminder>>& reminders)
{
    // The root shares the caller's reminder objects instead of copying them, so each is encoded
    // with the values it has at that moment.
    QMReminderArray root;
    root.reminders = reminders;
    return platform::KeyedArchive::encode(root);
}

std::optional<QList<std::shared_ptr<QMReminder>>> QMReminder::remindersFromArchivedData(const QByteArray& data)
{
    // Has to come before decoding, which looks up the classes named in the archive.
    registerArchivedClass();
    QMResult<std::shared_ptr<QMReminderArray>> root = platform::KeyedArchive::decodeObjectOfClass<QMReminderArray>(
        data, { QMReminderArray::archivedClassName, archivedClassName });
    // The error is dropped here, so callers learn only that there is no list. An archive of an
    // empty list is different: it gives a set optional holding no reminders.
    if (!root)
        return std::nullopt;
    // One null entry rejects the whole list, so callers can dereference every reminder they
    // receive.
    for (const std::shared_ptr<QMReminder>& reminder : (*root)->reminders) {
        if (!reminder)
            return std::nullopt;
    }
    return (*root)->reminders;
}
