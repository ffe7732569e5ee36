// The calendar event store: the folder and its authorisation, the ".ics" files as calendars parsed
// once, and events within a span.
#include "platform/calendar/CalendarEventStore.h"

#include "platform/calendar/ical/ICalendarLibrary.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Process/SiblingLibrary.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// The iCalendar reader, loaded with libical when a calendar file is first
// read; none when it cannot be loaded, and then no file is readable.
const ICalendarFunctions* icalendarFunctions()
{
    // Loading is tried once per process. A failure leaves the pointer null for good, so the
    // warning is logged once and later calls return null at once.
    static std::once_flag once;
    static const ICalendarFunctions* loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle = openSiblingLibrary(
            reinterpret_cast<const void*>(&icalendarFunctions), QStringLiteral("libplatform_ical.so"));
        if (!handle) {
            qWarning().noquote() << "Calendar files cannot be read:" << handle.error().description();
            return;
        }
        using EntryPoint = const ICalendarFunctions* (*)();
        // A missing entry point leaves the pointer null, which callers treat like a library that
        // did not load. The handle is not closed here, because the returned functions live in that
        // library.
        if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qm_platform_ical_functions")))
            loaded = entry();
    });
    return loaded;
}

// The size and time say which state of the file was parsed. A size of -1 matches no real file, so
// a fresh entry is parsed at its first use.
struct CachedDocument {
    qint64 size = -1;
    QDateTime modified;
    std::optional<ICalendarDocument> document;
};

// Guards documentCache(); hold it for as long as a reference into the cache is in use.
std::mutex& documentCacheLock()
{
    static std::mutex lock;
    return lock;
}

// Absolute path → the file's last parse (a failed one as none).
QHash<QString, CachedDocument>& documentCache()
{
    static QHash<QString, CachedDocument> cache;
    return cache;
}

// The documents of every .ics file below `folder`, by relative path.
QList<ICalendarDocument> readDocuments(const QString& folder)
{
    QStringList paths;
    // Name filters match regardless of case: "*.ICS" counts too.
    QDirIterator it(folder, { QStringLiteral("*.ics") }, QDir::Files | QDir::Readable,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        paths.append(it.next());
    // Sorting makes the result independent of the order in which the file system lists the files.
    std::sort(paths.begin(), paths.end());

    const QDir root(folder);
    QList<ICalendarDocument> documents;
    // The lock covers the whole loop, parsing included, so two threads do not parse the same file
    // at once. It also keeps `cached` valid, since another insertion could move the hash's
    // entries.
    std::lock_guard lock(documentCacheLock());
    for (const QString& path : paths) {
        const QFileInfo info(path);
        CachedDocument& cached = documentCache()[info.absoluteFilePath()];
        if (cached.size != info.size() || cached.modified != info.lastModified()) {
            // The new size and time are stored before parsing, so a file that fails is remembered
            // as failed and is not tried again until it changes.
            cached.size = info.size();
            cached.modified = info.lastModified();
            const ICalendarFunctions* icalendar = icalendarFunctions();
            if (!icalendar) {
                cached.document = std::nullopt;
                continue;
            }
            // The path relative to the folder becomes the calendar's identifier, for example
            // "work/team.ics".
            QMResult<ICalendarDocument> read = icalendar->read(path, root.relativeFilePath(path));
            cached.document = read ? std::optional(std::move(*read)) : std::nullopt;
        }
        if (cached.document)
            documents.append(*cached.document);
    }
    return documents;
}

} // namespace

CalendarEventStore::CalendarEventStore(QString folder)
    : m_folder(std::move(folder))
{
}

// The environment variable wins, and an empty value counts as unset. Without a container root the
// result is an empty string, which authorizationStatus() reports as not determined.
QString CalendarEventStore::defaultFolder()
{
    const QString configured = qEnvironmentVariable(kCalendarFolderVariable.toLatin1().constData());
    if (!configured.isEmpty())
        return configured;
    const QMResult<QString> root = Container::root(false);
    return root ? QDir(*root).filePath(QStringLiteral("Calendars")) : QString();
}

// Each call builds a new store and looks up the folder again. This costs no extra parsing, because
// the cache belongs to the process and not to a store.
CalendarEventStore CalendarEventStore::shared()
{
    return CalendarEventStore(defaultFolder());
}

CalendarAuthorizationStatus CalendarEventStore::authorizationStatus() const
{
    if (m_folder.isEmpty())
        return CalendarAuthorizationStatus::NotDetermined;
    const QFileInfo info(m_folder);
    if (!info.exists())
        return CalendarAuthorizationStatus::NotDetermined;
    // A folder needs read permission to be listed and execute permission to reach its files. A
    // plain file at this path also counts as denied.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return CalendarAuthorizationStatus::Denied;
    return CalendarAuthorizationStatus::Authorized;
}

// Acts only while access is not determined, so a folder that exists but is locked is left as it
// is.
bool CalendarEventStore::requestAccess() const
{
    if (authorizationStatus() == CalendarAuthorizationStatus::NotDetermined && !m_folder.isEmpty()) {
        // Missing parent folders are made too, but only the last folder is restricted to its
        // owner.
        if (QDir().mkpath(m_folder))
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The status is asked again instead of assumed, so a folder that could not be made gives
    // false.
    return authorizationStatus() == CalendarAuthorizationStatus::Authorized;
}

QList<CalendarInfo> CalendarEventStore::calendars() const
{
    QList<CalendarInfo> calendars;
    if (authorizationStatus() != CalendarAuthorizationStatus::Authorized)
        return calendars;
    for (const ICalendarDocument& document : readDocuments(m_folder))
        calendars.append(document.calendar());
    return calendars;
}

// Goes through calendars(), so the folder is listed again at each call, and an unauthorised store
// finds nothing.
std::optional<CalendarInfo> CalendarEventStore::calendarWithIdentifier(const QString& identifier) const
{
    for (const CalendarInfo& calendar : calendars()) {
        if (calendar.identifier == identifier)
            return calendar;
    }
    return std::nullopt;
}

QList<CalendarEvent> CalendarEventStore::events(
    const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& calendarIdentifiers) const
{
    QList<CalendarEvent> events;
    if (authorizationStatus() != CalendarAuthorizationStatus::Authorized)
        return events;
    for (const ICalendarDocument& document : readDocuments(m_folder)) {
        // No list means all calendars, whereas an empty list matches none.
        if (calendarIdentifiers && !calendarIdentifiers->contains(document.calendar().identifier))
            continue;
        // A document was read, so the reader is loaded.
        events.append(icalendarFunctions()->events(document, start, end));
    }
    // Events arrive grouped by file, so they are sorted across files here. The sort is stable:
    // events with equal start and title keep the order of their files.
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        if (a.startDate != b.startDate)
            return a.startDate < b.startDate;
        return a.title < b.title;
    });
    return events;
}

} // namespace platform
