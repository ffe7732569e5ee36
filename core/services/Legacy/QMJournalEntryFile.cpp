// A legacy entry file and its photo: the fields in memory, reading any property-list form and
// writing XML atomically.
#include "core/services/Legacy/QMJournalEntryFile.h"

#include "core/services/Legacy/QMJournalPackageFile.h"
#include "core/services/Legacy/QMLegacyPackageErrors.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Text/QMStringAnalysis.h"
#include "core/foundation/Types/QMUUID.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys used both by setValuesFromPlist and by plistFromValues. Each must also be listed in
// entryPropsSkeleton, which tells saveEntryFile which keys are ours.
const QString kEntryFileUUID = QStringLiteral("UUID");
const QString kEntryFileText = QStringLiteral("Entry Text");
const QString kEntryFileCreationDate = QStringLiteral("Creation Date");
const QString kEntryFileStarred = QStringLiteral("Starred");
const QString kEntryFileAllDay = QStringLiteral("AllDay");
const QString kEntryFileTimeZone = QStringLiteral("Time Zone");
const QString kEntryFileLocation = QStringLiteral("Location");
const QString kEntryFileWeather = QStringLiteral("Weather");
const QString kEntryFileTags = QStringLiteral("Tags");
const QString kEntryFileCreator = QStringLiteral("Creator");
const QString kEntryFileMusic = QStringLiteral("Music");
const QString kEntryFileActivity = QStringLiteral("Activity");
const QString kEntryFileStepCount = QStringLiteral("Step Count");
const QString kEntryFileIgnoreStepCount = QStringLiteral("Ignore Step Count");
const QString kEntryFilePublishURL = QStringLiteral("Publish URL");
const QString kEntryFileVersion = QStringLiteral("Version");

// Tests the exact type held, not whether the value could be converted. QVariant converts freely,
// for instance a number to text, and a malformed field would otherwise pass as a valid one.
bool entryFileIsMap(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QVariantMap>();
}
bool entryFileIsString(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// Builds one level of the skeleton. The value true has no meaning and only the key counts; a
// nested level is made by storing a map in place of true.
QVariantMap entryFileKeysOf(std::initializer_list<const char*> keys)
{
    QVariantMap map;
    for (const char* key : keys)
        map.insert(QString::fromLatin1(key), true);
    return map;
}

// Two missing values are the same, and a missing one differs from one that is present. The values
// are compared only when both exist, so neither optional is dereferenced empty.
template <class T> bool entryFileSameOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

QMError entryFileMalformed(const std::optional<QMError>& underlying = std::nullopt)
{
    return QMLegacyPackageError(
        QMLegacyPackageUnreadableError, QStringLiteral("Malformed Quillmark Journal entry file"), underlying);
}

// The bytes of a regular file; code 2 for anything else.
// The bytes of a regular file of the package. A link (whatever it points
// at), a file below a folder that leads out of the package, or anything
// but a regular file is refused: a package is outside input, and a link
// in it could hand any file of the user's to the store.
QMResult<QByteArray> entryFileReadRegularFile(const QUrl& url, const QMJournalPackageFile& package)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const auto refused = [&] {
        return QMLegacyPackageError(
            QMLegacyPackageUnreadableError, QStringLiteral("Invalid file format - %1").arg(url.toString()));
    };
    // isSymLink looks at the path itself, so a link is refused even when its target is missing or
    // lies inside the package.
    if (info.isSymLink())
        return refused();
    // Both paths are resolved through any links before they are compared. The file's folder is
    // resolved rather than the file, as the file itself was already checked for being a link.
    const QString root = QFileInfo(package.packageURL().toLocalFile()).canonicalFilePath();
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    // The slash matters: without it "/a/Journal2" would count as lying inside "/a/Journal". A file
    // that doesn't exist skips this test, so that the open below can report the system's own error
    // for it.
    if (info.exists() && (root.isEmpty() || (folder != root && !folder.startsWith(root + QLatin1Char('/')))))
        return refused();
    // O_NOFOLLOW makes the open fail with ELOOP if the last part of the path has become a link
    // since the check above. O_NONBLOCK keeps the open of a named pipe from waiting for a writer;
    // the pipe is then refused by the type check. O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return refused();
        return QMLegacyPackageError(QMLegacyPackageUnreadableError,
            QStringLiteral("Unable to read file - %1").arg(url.toString()), QMError::fromErrno(errno, path));
    }
    struct stat opened { };
    // The type is asked of the open descriptor, not of the path, so it describes the very file
    // whose bytes are read. Until QFile takes over the descriptor, each way out has to close it.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refused();
    }
    QFile file;
    // With AutoCloseHandle a successful open hands the descriptor to the QFile, which closes it
    // when it goes out of scope. After a failed open it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QMLegacyPackageError(
            QMLegacyPackageUnreadableError, QStringLiteral("Unable to read file - %1").arg(url.toString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll can return part of the data on an error, so the error state is checked before the
    // bytes are used. QFile offers only a text here, so EIO stands in as the general code.
    if (file.error() != QFileDevice::NoError)
        return QMLegacyPackageError(QMLegacyPackageUnreadableError,
            QStringLiteral("Unable to read file - %1").arg(url.toString()),
            QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO), file.errorString()));
    return bytes;
}

// Turns the name of an iCloud placeholder back into the name of the file it represents; any other
// path comes back unchanged. The 8 is the leading dot plus the seven characters of ".icloud":
// ".A1.jpg.icloud" has 14 characters, so 6 are kept from index 1, giving "A1.jpg".
QString entryFileOriginalPlaceholderTarget(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".icloud")))
        return QDir(info.path()).filePath(name.mid(1, name.size() - 8));
    return path;
}

} // namespace

// The keys this class knows, nested like the file itself. saveEntryFile uses it to tell our keys
// from foreign ones. A key that is written but not listed here would count as foreign, and once
// its value was cleared in memory the old value would be copied back from disk at each save.
const QVariantMap& QMJournalEntryFile::entryPropsSkeleton()
{
    static const QVariantMap skeleton = [] {
        QVariantMap map = entryFileKeysOf({ "UUID", "Entry Text", "Creation Date", "Starred", "AllDay", "Time Zone",
            "Tags", "Activity", "Step Count", "Ignore Step Count", "Publish URL", "Version" });
        QVariantMap location = entryFileKeysOf({ "Place Name", "Locality", "Administrative Area", "Country", "Latitude",
            "Longitude", "Foursquare ID", "Region", "State" });
        // The old venue form counts as known, so it isn't carried over from the file on disk as a
        // foreign key; on reading, QMMigrateLegacyLocationDict has already moved its content to
        // the newer keys.
        location.insert(QStringLiteral("FourSquareLocation"), entryFileKeysOf({ "Name", "FourSquare ID" }));
        map.insert(kEntryFileLocation, location);
        map.insert(kEntryFileWeather,
            entryFileKeysOf({ "Celsius", "Fahrenheit", "Description", "IconName", "Relative Humidity", "Pressure MB",
                "Wind Speed KPH", "Wind Bearing", "Wind Chill Celsius", "Visibility KM", "Sunrise Date", "Sunset Date",
                "Service" }));
        map.insert(kEntryFileCreator,
            entryFileKeysOf({ "OS Agent", "Device Agent", "Host Name", "Software Agent", "Generation Date" }));
        map.insert(kEntryFileMusic, entryFileKeysOf({ "Artist", "Album", "Album Year", "Track" }));
        return map;
    }();
    return skeleton;
}

// True as soon as one key of the receiver is missing from the other map at the same level. It
// descends only where both sides hold maps; a known key with differing kinds of value isn't a
// missing key. An empty receiver gives false.
bool QM_hasKeysNotInDictionaryRecursively(const QVariantMap& receiver, const QVariantMap& other)
{
    for (auto it = receiver.cbegin(); it != receiver.cend(); ++it) {
        if (!other.contains(it.key()))
            return true;
        const QVariant& theirs = other.value(it.key());
        if (entryFileIsMap(it.value()) && entryFileIsMap(theirs)
            && QM_hasKeysNotInDictionaryRecursively(it.value().toMap(), theirs.toMap()))
            return true;
    }
    return false;
}

// Copies from source into receiver the keys the skeleton doesn't know, level by level. Values
// already in the receiver win. With {"Mood": 3, "Starred": true} as source, "Mood" is added, while
// "Starred" is skipped because it is ours to write or leave out.
void QM_setUnrecognizedObjectsRecursivelyFromDict(
    QVariantMap& receiver, const QVariantMap& source, const QVariantMap& skeleton)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        if (!skeleton.contains(it.key())) {
            if (!receiver.contains(it.key()))
                receiver.insert(it.key(), it.value());
            continue;
        }
        const QVariant known = skeleton.value(it.key());
        // Descends only if skeleton, receiver and source all hold a map here. When the receiver
        // has dropped the whole record, say a removed "Location", foreign keys inside the old one
        // go with it, and the record isn't brought back.
        if (entryFileIsMap(known) && entryFileIsMap(receiver.value(it.key())) && entryFileIsMap(it.value())) {
            QVariantMap nested = receiver.value(it.key()).toMap();
            QM_setUnrecognizedObjectsRecursivelyFromDict(nested, it.value().toMap(), known.toMap());
            // The nested map was taken out by value, so the changed copy has to be stored again.
            receiver.insert(it.key(), nested);
        }
    }
}

// The reverse filter: keeps only keys the other map knows, at each level where both hold maps. A
// known key keeps its value whatever its type.
void QM_removeObjectsRecursivelyWithKeysNotInDict(QVariantMap& receiver, const QVariantMap& other)
{
    for (auto it = receiver.begin(); it != receiver.end();) {
        if (!other.contains(it.key())) {
            // Erasing invalidates the current iterator; erase returns the next one, so the loop
            // must continue without the increment at its end.
            it = receiver.erase(it);
            continue;
        }
        const QVariant theirs = other.value(it.key());
        if (entryFileIsMap(it.value()) && entryFileIsMap(theirs)) {
            QVariantMap nested = it.value().toMap();
            QM_removeObjectsRecursivelyWithKeysNotInDict(nested, theirs.toMap());
            it.value() = nested;
        }
        ++it;
    }
}

// A new entry is complete enough to be written at once: it has an identifier, a valid date in
// whole seconds, and text that is empty rather than null, which plistFromValues requires. It
// starts dirty because no file holds it yet.
QMJournalEntryFile::QMJournalEntryFile()
    : m_uuid(QMUUIDString())
    , m_creationDate(QMLegacyWholeSeconds(QMClock::currentDateUtc()))
    , m_string(QStringLiteral(""))
    , m_timeZone(QTimeZone::systemTimeZone())
    , m_creator(QMCurrentCreator())
{
    markEntryDirty();
}

// ---- Fields ----

void QMJournalEntryFile::setCreationDate(const QDateTime& date)
{
    // Rounded before comparing, because the stored date has whole seconds. Setting 10:00:00.900
    // over 10:00:00 therefore changes nothing and doesn't mark the entry dirty. An invalid date
    // skips the shortcut and is always stored.
    const QDateTime rounded = QMLegacyWholeSeconds(date);
    if (rounded.isValid() && rounded == m_creationDate)
        return;
    m_creationDate = rounded;
    markEntryDirty();
}

void QMJournalEntryFile::setString(const QString& text)
{
    // Qt treats a null and an empty string as equal, so comparing alone would miss a change from
    // one to the other. Empty text is therefore always stored and marks the entry dirty, even if
    // it was empty before.
    if (!text.isEmpty() && text == m_string)
        return;
    m_string = text;
    markEntryDirty();
}

void QMJournalEntryFile::setIsStarred(bool starred)
{
    if (starred == m_isStarred)
        return;
    m_isStarred = starred;
    markEntryDirty();
}

void QMJournalEntryFile::setIsAllDay(bool allDay)
{
    m_isAllDay = allDay;
    markEntryDirty();
}

void QMJournalEntryFile::setTimeZone(const std::optional<QTimeZone>& zone)
{
    if (zone && m_timeZone && *zone == *m_timeZone)
        return;
    m_timeZone = zone;
    markEntryDirty();
}

void QMJournalEntryFile::setLocation(const std::optional<QMEntryFileLocation>& location)
{
    // Compared in written form, so a difference that would not reach the file doesn't mark the
    // entry dirty. Clearing the location always does.
    if (location && m_location
        && QMEntryFileLocationPropertyList(*location) == QMEntryFileLocationPropertyList(*m_location))
        return;
    m_location = location;
    markEntryDirty();
}

void QMJournalEntryFile::setWeather(const std::optional<QMEntryFileWeather>& weather)
{
    if (weather && entryFileSameOptional(weather, m_weather))
        return;
    m_weather = weather;
    markEntryDirty();
}

void QMJournalEntryFile::setTags(const std::optional<QStringList>& tags)
{
    // An empty list is stored without comparing. It isn't the same as no tags: plistFromValues
    // writes the key for an empty list and leaves it out for a missing one.
    if (tags && !tags->isEmpty() && entryFileSameOptional(tags, m_tags))
        return;
    m_tags = tags;
    markEntryDirty();
}

void QMJournalEntryFile::setCreator(const std::optional<QMCreator>& creator)
{
    if (creator && entryFileSameOptional(creator, m_creator))
        return;
    m_creator = creator;
    markEntryDirty();
}

void QMJournalEntryFile::setMusic(const std::optional<QMEntryFileMusic>& music)
{
    if (music && entryFileSameOptional(music, m_music))
        return;
    m_music = music;
    markEntryDirty();
}

void QMJournalEntryFile::setActivity(const QString& activity)
{
    // As in setString, null and empty compare equal but differ here: a null activity is left out
    // of the file, an empty one is written.
    if (!activity.isEmpty() && activity == m_activity)
        return;
    m_activity = activity;
    markEntryDirty();
}

void QMJournalEntryFile::setStepCount(qint64 count)
{
    if (count == m_stepCount)
        return;
    m_stepCount = count;
    markEntryDirty();
}

void QMJournalEntryFile::setIgnoreStepCount(bool ignore)
{
    if (ignore == m_ignoreStepCount)
        return;
    m_ignoreStepCount = ignore;
    markEntryDirty();
}

void QMJournalEntryFile::setPublishURL(const QUrl& url)
{
    if (!url.isEmpty() && url == m_publishURL)
        return;
    m_publishURL = url;
    markEntryDirty();
}

// The text without its blank paragraphs, where a line of only spaces counts as blank. "A", an
// empty line, "  " and "B" become "A" and "B" on adjoining lines. Kept paragraphs retain their own
// spacing, except that the final trim cuts both ends of the whole text.
QString QMJournalEntryFile::collapsedString() const
{
    QString collapsed;
    for (const QString& paragraph : m_string.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty())
            continue;
        collapsed += paragraph + QLatin1Char('\n');
    }
    return collapsed.trimmed();
}

quint64 QMJournalEntryFile::characterCount() const
{
    return qm_characterCount(m_string);
}
quint64 QMJournalEntryFile::wordCount() const
{
    return qm_wordCount(m_string);
}

std::optional<QVariantMap> QMJournalEntryFile::weatherPropertyList() const
{
    if (!m_weather)
        return std::nullopt;
    return m_weather->propertyList();
}

std::optional<QVariantMap> QMJournalEntryFile::musicPropertyList() const
{
    if (!m_music)
        return std::nullopt;
    return m_music->propertyList();
}

// ---- Property lists ----

bool QMJournalEntryFile::setValuesFromPlist(const QVariantMap& plist)
{
    const QVariant uuid = plist.value(kEntryFileUUID);
    const QVariant text = plist.value(kEntryFileText);
    const QVariant created = plist.value(kEntryFileCreationDate);
    // The three required values are checked before the first setter runs, so a false return leaves
    // the object unchanged. Optional values of the wrong type don't fail the file.
    if (!entryFileIsString(uuid) || !entryFileIsString(text) || created.metaType() != QMetaType::fromType<QDateTime>())
        return false;
    setUuid(uuid.toString());
    setString(text.toString());
    setCreationDate(created.toDateTime());
    const QVariant starred = plist.value(kEntryFileStarred);
    // Without the type check a text would be converted, and QVariant turns nearly any non-empty
    // text, even "no", into true. A number is accepted, so 1 means starred.
    setIsStarred(platform::variantHoldsNumberOrBoolean(starred) && starred.toBool());
    const QVariant allDay = plist.value(kEntryFileAllDay);
    setIsAllDay(platform::variantHoldsNumberOrBoolean(allDay) && allDay.toBool());
    std::optional<QTimeZone> zone;
    const QVariant zoneName = plist.value(kEntryFileTimeZone);
    // An identifier this system doesn't know gives no time zone rather than an invalid one.
    if (entryFileIsString(zoneName) && QTimeZone::isTimeZoneIdAvailable(zoneName.toString().toUtf8()))
        zone = QTimeZone(zoneName.toString().toUtf8());
    setTimeZone(zone);
    const QVariant location = plist.value(kEntryFileLocation);
    // The migration must come before the import, which reads the newer venue keys.
    setLocation(entryFileIsMap(location)
            ? QMEntryFileLocation::fromPropertyList(QMMigrateLegacyLocationDict(location.toMap()))
            : std::nullopt);
    const QVariant weather = plist.value(kEntryFileWeather);
    setWeather(
        entryFileIsMap(weather) ? std::optional(QMEntryFileWeather::fromPropertyList(weather.toMap())) : std::nullopt);
    const QVariant tags = plist.value(kEntryFileTags);
    if (tags.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList names;
        // Entries that aren't strings are skipped one by one, so a single bad element doesn't cost
        // the entry its other tags.
        for (const QVariant& tag : tags.toList())
            if (entryFileIsString(tag))
                names.append(tag.toString());
        setTags(names);
    } else {
        setTags(std::nullopt);
    }
    const QVariant creator = plist.value(kEntryFileCreator);
    setCreator(entryFileIsMap(creator) ? std::optional(QMCreatorFromPropertyList(creator.toMap())) : std::nullopt);
    const QVariant music = plist.value(kEntryFileMusic);
    setMusic(entryFileIsMap(music) ? std::optional(QMEntryFileMusic::fromPropertyList(music.toMap())) : std::nullopt);
    const QVariant activity = plist.value(kEntryFileActivity);
    setActivity(entryFileIsString(activity) ? activity.toString() : QString());
    const QVariant steps = plist.value(kEntryFileStepCount);
    if (platform::variantHoldsNumberOrBoolean(steps)) {
        setStepCount(steps.toLongLong());
        // Read only next to a step count, matching plistFromValues, which writes the flag only
        // together with a count.
        const QVariant ignore = plist.value(kEntryFileIgnoreStepCount);
        if (platform::variantHoldsNumberOrBoolean(ignore))
            setIgnoreStepCount(ignore.toBool());
    }
    const QVariant publish = plist.value(kEntryFilePublishURL);
    if (entryFileIsString(publish)) {
        const QUrl url(publish.toString(), QUrl::StrictMode);
        // A relative address such as "page/1" names no place on its own and is stored as an empty
        // URL. plistFromValues applies the same test before writing.
        setPublishURL(url.isValid() && !url.isRelative() ? url : QUrl());
    }
    const QVariant version = plist.value(kEntryFileVersion);
    if (entryFileIsString(version))
        setVersion(version.toString());
    return true;
}

// Needs text, a valid creation date and an identifier; debug builds stop if one is missing.
// Optional values are left out when unset instead of being written as blanks, so the absence of a
// key is what setValuesFromPlist reads as "none".
QVariantMap QMJournalEntryFile::plistFromValues() const
{
    Q_ASSERT_X(!m_string.isNull(), "plistFromValues", "Required property string is nil");
    Q_ASSERT_X(m_creationDate.isValid(), "plistFromValues", "Required property creationDate is nil");
    Q_ASSERT_X(!m_uuid.isNull(), "plistFromValues", "Required property uuid is nil");
    QVariantMap plist;
    plist.insert(kEntryFileUUID, m_uuid);
    plist.insert(kEntryFileText, m_string.isNull() ? QStringLiteral("") : m_string);
    plist.insert(kEntryFileCreationDate, m_creationDate);
    plist.insert(kEntryFileStarred, m_isStarred);
    plist.insert(kEntryFileAllDay, m_isAllDay);
    if (m_timeZone && m_timeZone->isValid() && !m_timeZone->id().isEmpty())
        plist.insert(kEntryFileTimeZone, QString::fromUtf8(m_timeZone->id()));
    // A record may be present and still have nothing to write. Its key is then left out, here and
    // for weather, creator and music, so the file holds no empty dictionaries.
    if (m_location) {
        const QVariantMap exported = QMEntryFileLocationPropertyList(*m_location);
        if (!exported.isEmpty())
            plist.insert(kEntryFileLocation, exported);
    }
    if (m_weather) {
        const QVariantMap exported = m_weather->propertyList();
        if (!exported.isEmpty())
            plist.insert(kEntryFileWeather, exported);
    }
    if (m_tags)
        plist.insert(kEntryFileTags, *m_tags);
    if (m_creator) {
        const QVariantMap exported = QMCreatorPropertyList(*m_creator);
        if (!exported.isEmpty())
            plist.insert(kEntryFileCreator, exported);
    }
    if (m_music) {
        const QVariantMap exported = m_music->propertyList();
        if (!exported.isEmpty())
            plist.insert(kEntryFileMusic, exported);
    }
    if (!m_activity.isNull())
        plist.insert(kEntryFileActivity, m_activity);
    // Zero steps are the same as no count, and the ignore flag goes with it: a flag set on a zero
    // count isn't written.
    if (m_stepCount > 0) {
        plist.insert(kEntryFileStepCount, m_stepCount);
        if (m_ignoreStepCount)
            plist.insert(kEntryFileIgnoreStepCount, true);
    }
    if (m_publishURL.isValid() && !m_publishURL.isRelative())
        plist.insert(kEntryFilePublishURL, m_publishURL.toString(QUrl::FullyEncoded));
    if (!m_version.isEmpty())
        plist.insert(kEntryFileVersion, m_version);
    return plist;
}

// ---- Reading ----

QMResult<std::unique_ptr<QMJournalEntryFile>> QMJournalEntryFile::readEntry(const QString& entryID,
    const std::shared_ptr<const QMJournalPackageFile>& package, QMEntryFileAttachmentErrors* attachmentErrors)
{
    // Reading starts from a new entry's defaults. On failure the half-made object is dropped, and
    // the caller gets only the error.
    auto file = std::make_unique<QMJournalEntryFile>();
    QMStatus read = file->revertByReadingEntry(entryID, package, attachmentErrors);
    if (!read)
        return read.error();
    return file;
}

// Replaces everything in memory with what the package holds, unsaved changes included. An error in
// the entry file leaves the object as it was; a photo that can't be read doesn't fail the call and
// is reported through attachmentErrors, if given.
QMStatus QMJournalEntryFile::revertByReadingEntry(const QString& entryID,
    const std::shared_ptr<const QMJournalPackageFile>& package, QMEntryFileAttachmentErrors* attachmentErrors)
{
    Q_ASSERT(package && !entryID.isEmpty());
    const QUrl url = URLForEntryID(entryID, *package);
    QMResult<QByteArray> bytes = entryFileReadRegularFile(url, *package);
    if (!bytes)
        return bytes.error();
    if (bytes->isEmpty())
        return QMLegacyPackageError(
            QMLegacyPackageUnreadableError, QStringLiteral("Entry properties file does not exist"));
    QMResult<QVariant> parsed = platform::PropertyList::read(*bytes);
    if (!parsed)
        return entryFileMalformed(parsed.error());
    if (!entryFileIsMap(*parsed))
        return entryFileMalformed();
    // Fill a scratch copy so a entryFileMalformed file changes nothing here.
    QMJournalEntryFile scratch = *this;
    if (!scratch.setValuesFromPlist(parsed->toMap()))
        return entryFileMalformed();
    *this = std::move(scratch);
    // The scratch copy brought the old members along. They are cleared so that an earlier photo
    // doesn't survive when the entry just read has none.
    m_members.clear();
    // The bytes are kept exactly as read. A later save of an unchanged entry can then compare or
    // write them without serializing the values again.
    m_members.insert(QMEntryFileEntryMember, *bytes);
    m_checksum = qm_MD5(*bytes);
    m_entryFileModified = QFileInfo(url.toLocalFile()).lastModified().toUTC();
    m_uuid = entryID; // the file's name wins over what it stores
    m_lastSaveJournalFile = package;
    // The setters used while filling the scratch copy marked it dirty. Memory and disk now agree,
    // so this has to come after them.
    m_dirty.clear();

    if (const std::optional<QUrl> photo = existingURLForEntryID(entryID, QMEntryFilePhotoMember, *package)) {
        // The photo may be present only as a placeholder. Reading is then tried under its real
        // name, so a photo that hasn't been downloaded shows up as an error instead of the
        // placeholder's bytes passing for a picture.
        const QUrl original = QUrl::fromLocalFile(entryFileOriginalPlaceholderTarget(photo->toLocalFile()));
        QMResult<QByteArray> photoBytes = entryFileReadRegularFile(original, *package);
        if (photoBytes)
            m_members.insert(QMEntryFilePhotoMember, *photoBytes);
        else if (attachmentErrors)
            attachmentErrors->insert(QMEntryFilePhotoMember, photoBytes.error());
    }
    return {};
}

QMStatus QMJournalEntryFile::revertToLastSaved(QMEntryFileAttachmentErrors* attachmentErrors)
{
    // An entry that was neither read nor saved has nothing to go back to; the call succeeds and
    // changes nothing.
    if (!m_lastSaveJournalFile)
        return {};
    return revertByReadingEntry(m_uuid, m_lastSaveJournalFile, attachmentErrors);
}

// ---- Attachments ----

QMap<QString, QByteArray> QMJournalEntryFile::allAttachments() const
{
    // The entry file's own bytes sit in the same map as the attachments, so they are taken out of
    // the copy.
    QMap<QString, QByteArray> attachments = m_members;
    attachments.remove(QMEntryFileEntryMember);
    return attachments;
}

std::optional<QByteArray> QMJournalEntryFile::contentOfAttachmentNamed(const QString& name) const
{
    // Keeps "no such attachment" apart from an attachment that is present but empty.
    if (!hasAttachmentNamed(name))
        return std::nullopt;
    return m_members.value(name);
}

void QMJournalEntryFile::setContentOfAttachment(const std::optional<QByteArray>& content, const QString& name)
{
    // The entry member is made from the fields by saveEntryFile and can't be set from outside.
    if (name == QMEntryFileEntryMember)
        return;
    if (content)
        m_members.insert(name, *content);
    else
        m_members.remove(name);
    // Marked dirty on removal too. A name that is dirty but has no content is how saveAttachment
    // knows to delete the file on disk.
    m_dirty.insert(name);
}

void QMJournalEntryFile::removeAttachmentNamed(const QString& name)
{
    // Marks the name dirty only if there was something to remove, unlike setContentOfAttachment,
    // which marks it in either case.
    if (name != QMEntryFileEntryMember && m_members.remove(name) > 0)
        m_dirty.insert(name);
}

void QMJournalEntryFile::setFileDirty(const QString& member, bool dirty)
{
    if (dirty)
        m_dirty.insert(member);
    else
        m_dirty.remove(member);
}

// ---- Writing ----

QMStatus QMJournalEntryFile::saveToJournal(const std::shared_ptr<const QMJournalPackageFile>& package,
    SaveOption options, QMEntryFileAttachmentErrors* attachmentErrors)
{
    Q_ASSERT(package);
    // The entry file goes first, and if it fails the photo isn't touched. A photo that fails
    // afterwards doesn't turn the result into an error, as the entry itself is saved; the caller
    // learns of it only through attachmentErrors.
    QMStatus saved = saveEntryFile(URLForEntryID(m_uuid, *package), options);
    if (!saved)
        return saved;
    m_lastSaveJournalFile = package;
    QMStatus photo = saveAttachment(QMEntryFilePhotoMember, photoURLForEntryID(m_uuid, *package), options);
    if (!photo && attachmentErrors)
        attachmentErrors->insert(QMEntryFilePhotoMember, photo.error());
    return {};
}

QMStatus QMJournalEntryFile::saveEntryFile(const QUrl& url, SaveOption options)
{
    if (options == SaveOnlyDirtyMembers && !entryPropertiesAreDirty())
        return {};
    const QVariantMap plist = plistFromValues();
    // Bytes read earlier are reused as long as no field has changed, so an unchanged entry keeps
    // the exact form it had on disk. Changed or new entries are serialized from the fields.
    if (!m_members.contains(QMEntryFileEntryMember) || entryPropertiesAreDirty()) {
        QMResult<QByteArray> serialized = platform::PropertyList::write(plist, platform::PropertyListFormat::XML);
        if (!serialized)
            return serialized.error();
        m_members.insert(QMEntryFileEntryMember, *serialized);
    }
    const QString path = url.toLocalFile();
    if (!entryPropertiesAreDirty()) {
        QMResult<QByteArray> onDisk = platform::AtomicFile::read(path);
        // Reached when a full save is asked for a clean entry. If the file already holds the same
        // bytes it isn't rewritten, which also keeps its modification time. A missing or
        // unreadable file falls through to the write.
        if (onDisk && *onDisk == m_members.value(QMEntryFileEntryMember)) {
            setFileDirty(QMEntryFileEntryMember, false);
            return {};
        }
    }
    QByteArray written = m_members.value(QMEntryFileEntryMember);
    // Keys another program wrote into the file survive our save.
    if (QFileInfo::exists(path)) {
        QMResult<QByteArray> current = platform::AtomicFile::read(path);
        QMResult<QVariant> parsed
            = current ? platform::PropertyList::read(*current) : QMResult<QVariant>(current.error());
        // Merging is done only if the file on disk can be parsed and really has foreign keys.
        // Otherwise the bytes prepared above are written as they are.
        if (parsed && entryFileIsMap(*parsed)
            && QM_hasKeysNotInDictionaryRecursively(parsed->toMap(), entryPropsSkeleton())) {
            // The merge starts from our own values and adds only foreign keys. A field cleared in
            // memory therefore stays cleared, even though the file on disk still has it.
            QVariantMap merged = plist;
            QM_setUnrecognizedObjectsRecursivelyFromDict(merged, parsed->toMap(), entryPropsSkeleton());
            QMResult<QByteArray> serialized = platform::PropertyList::write(merged, platform::PropertyListFormat::XML);
            if (!serialized)
                return serialized.error();
            written = *serialized;
        }
    }
    QDir().mkpath(QFileInfo(path).path());
    QMStatus wrote = platform::AtomicFile::write(path, written);
    if (!wrote)
        return wrote;
    // The dirty mark, checksum and time are updated only after the write has succeeded, so a
    // failed save leaves the entry dirty and the next one tries again. The member becomes the
    // merged bytes, matching the file.
    m_members.insert(QMEntryFileEntryMember, written);
    setFileDirty(QMEntryFileEntryMember, false);
    m_checksum = qm_MD5(written);
    m_entryFileModified = QFileInfo(path).lastModified().toUTC();
    return {};
}

QMStatus QMJournalEntryFile::saveAttachment(const QString& name, const QUrl& url, SaveOption options)
{
    if (options == SaveOnlyDirtyMembers && !attachmentIsDirty(name))
        return {};
    const QString path = url.toLocalFile();
    if (!m_members.contains(name)) {
        // Nothing in memory and no change made means the file on disk is left alone. This matters
        // after a read in which the photo failed: a full save must not take the missing content
        // for a removal and delete the picture.
        if (!attachmentIsDirty(name))
            return {};
        // The attachment was removed in memory, so its file goes too; if it's already gone, that
        // counts as done. Should the failed removal leave errno at zero, EACCES is reported so
        // that the error still carries a code.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QMError::fromErrno(errno ? errno : EACCES, path);
        setFileDirty(name, false);
        return {};
    }
    const QByteArray content = m_members.value(name);
    QMResult<QByteArray> onDisk = platform::AtomicFile::read(path);
    // The same bytes are already on disk, so only the dirty mark is cleared and the file keeps its
    // modification time.
    if (onDisk && *onDisk == content) {
        setFileDirty(name, false);
        return {};
    }
    QDir().mkpath(QFileInfo(path).path());
    QMStatus wrote = platform::AtomicFile::write(path, content);
    if (!wrote)
        return wrote;
    setFileDirty(name, false);
    return {};
}

QMStatus QMJournalEntryFile::removeEntry(
    const QString& entryID, const QMJournalPackageFile& package, QMEntryFileAttachmentErrors* attachmentErrors)
{
    const QString entryPath = URLForEntryID(entryID, package).toLocalFile();
    // The entry file decides the result. If it can't be removed, the photo stays as well and the
    // pair remains whole. The error code is chosen by looking again: still there means EACCES,
    // gone means ENOENT.
    if (!QFile::remove(entryPath))
        return QMError::fromErrno(QFileInfo::exists(entryPath) ? EACCES : ENOENT, entryPath);
    const QString photoPath = photoURLForEntryID(entryID, package).toLocalFile();
    // The entry is already gone at this point, so a photo that can't be deleted is only noted in
    // attachmentErrors and the call still succeeds.
    if (QFileInfo::exists(photoPath) && !QFile::remove(photoPath) && attachmentErrors)
        attachmentErrors->insert(QMEntryFilePhotoMember, QMError::fromErrno(EACCES, photoPath));
    return {};
}

// ---- Comparing ----

bool QMJournalEntryFile::matchesContentsOfEntryProperties(const QString& entryID, const QMJournalPackageFile& package)
{
    // Compares bytes, not values: the same entry stored as a binary property list, or with foreign
    // keys, doesn't match. The fresh serialization also replaces the held entry member, which is
    // why this method isn't const.
    QMResult<QByteArray> serialized
        = platform::PropertyList::write(plistFromValues(), platform::PropertyListFormat::XML);
    if (!serialized)
        return false;
    m_members.insert(QMEntryFileEntryMember, *serialized);
    QMResult<QByteArray> onDisk = platform::AtomicFile::read(URLForEntryID(entryID, package).toLocalFile());
    return onDisk && *onDisk == *serialized;
}

bool QMJournalEntryFile::matchesContentsOfAttachment(
    const QString& name, const QString& entryID, const QMJournalPackageFile& package) const
{
    const std::optional<QUrl> url = URLForEntryID(entryID, name, package);
    // A name with no place in the package matches only if memory has no such attachment either.
    if (!url)
        return !hasAttachmentNamed(name);
    const QString path = url->toLocalFile();
    // No attachment in memory matches no file on disk; a file that exists is a difference,
    // whatever it contains.
    if (!hasAttachmentNamed(name))
        return !QFileInfo::exists(path);
    QMResult<QByteArray> onDisk = platform::AtomicFile::read(path);
    return onDisk && *onDisk == m_members.value(name);
}

bool QMJournalEntryFile::matchesContentsOfEntry(const QString& entryID, const QMJournalPackageFile& package)
{
    return matchesContentsOfEntryProperties(entryID, package)
        && matchesContentsOfAttachment(QMEntryFilePhotoMember, entryID, package);
}

bool QMJournalEntryFile::matchesLastSavedEntry()
{
    // An entry with no last package can't match anything and gives false.
    return m_lastSaveJournalFile && matchesContentsOfEntry(m_uuid, *m_lastSaveJournalFile);
}

// ---- Locating ----

std::optional<QUrl> QMJournalEntryFile::URLForEntryID(
    const QString& entryID, const QString& fileType, const QMJournalPackageFile& package)
{
    if (fileType == QMEntryFileEntryMember)
        return QUrl::fromLocalFile(
            QDir(package.entriesFolderURL().toLocalFile()).filePath(entryID + QLatin1Char('.') + QMEntryFileExtension));
    if (fileType == QMEntryFilePhotoMember)
        return QUrl::fromLocalFile(
            QDir(package.photosFolderURL().toLocalFile()).filePath(entryID + QStringLiteral(".jpg")));
    return std::nullopt;
}

QUrl QMJournalEntryFile::URLForEntryID(const QString& entryID, const QMJournalPackageFile& package)
{
    // Dereferenced without a test, because the entry member always has a URL; photoURLForEntryID
    // relies on the same for the photo. A change to the names handled above must keep both.
    return *URLForEntryID(entryID, QMEntryFileEntryMember, package);
}

QUrl QMJournalEntryFile::photoURLForEntryID(const QString& entryID, const QMJournalPackageFile& package)
{
    return *URLForEntryID(entryID, QMEntryFilePhotoMember, package);
}

std::optional<QUrl> QMJournalEntryFile::existingURLForEntryID(
    const QString& entryID, const QString& fileType, const QMJournalPackageFile& package)
{
    const std::optional<QUrl> url = URLForEntryID(entryID, fileType, package);
    if (!url)
        return std::nullopt;
    const QFileInfo info(url->toLocalFile());
    if (info.exists())
        return url;
    // Looks for the hidden iCloud placeholder when the file itself is missing: "A1.jpg" is then
    // ".A1.jpg.icloud" in the same folder. The placeholder's own URL is returned, so a caller that
    // wants the content must turn it back with entryFileOriginalPlaceholderTarget.
    const QString placeholder = QDir(info.path()).filePath(QStringLiteral(".%1.icloud").arg(info.fileName()));
    if (QFileInfo::exists(placeholder))
        return QUrl::fromLocalFile(placeholder);
    return std::nullopt;
}

QDateTime QMJournalEntryFile::entryPropertiesLastModified(const QString& entryID, const QMJournalPackageFile& package)
{
    const QFileInfo info(URLForEntryID(entryID, package).toLocalFile());
    // A file that doesn't exist gives an invalid date; others are given in UTC, like the time kept
    // after reading and saving.
    return info.exists() ? info.lastModified().toUTC() : QDateTime();
}

std::optional<QUrl> QMJournalEntryFile::entryAttachmentFileURL(
    const QString& entryID, const QString& attachmentName, const QMJournalPackageFile& package)
{
    const std::optional<QUrl> url = URLForEntryID(entryID, attachmentName, package);
    // Needs the real file. Unlike existingURLForEntryID, a placeholder doesn't count here, so
    // entryAttachmentLastModified gives an invalid date for a photo not yet downloaded.
    if (!url || !QFileInfo::exists(url->toLocalFile()))
        return std::nullopt;
    return url;
}

QDateTime QMJournalEntryFile::entryAttachmentLastModified(
    const QString& entryID, const QString& attachmentName, const QMJournalPackageFile& package)
{
    const std::optional<QUrl> url = entryAttachmentFileURL(entryID, attachmentName, package);
    return url ? QFileInfo(url->toLocalFile()).lastModified().toUTC() : QDateTime();
}

std::optional<QUrl> QMJournalEntryFile::fileURLForEntryProperties() const
{
    // Without a package from an earlier read or save there is no location to give. With one, the
    // URL is composed from the current identifier, and the file may since have been removed.
    if (!m_lastSaveJournalFile)
        return std::nullopt;
    return URLForEntryID(m_uuid, *m_lastSaveJournalFile);
}

std::optional<QUrl> QMJournalEntryFile::fileURLForAttachmentNamed(const QString& name) const
{
    if (!m_lastSaveJournalFile || !hasAttachmentNamed(name))
        return std::nullopt;
    return URLForEntryID(m_uuid, name, *m_lastSaveJournalFile);
}

QMResult<QString> QMJournalEntryFile::storedUUIDForEntry(const QString& entryID, const QMJournalPackageFile& package)
{
    QMResult<QVariant> parsed = platform::PropertyList::readFile(URLForEntryID(entryID, package).toLocalFile());
    if (!parsed)
        return parsed.error();
    // A file that can't be parsed is an error, while one that parses but holds no UUID string
    // gives a null string. A list whose top level isn't a dictionary converts to an empty map and
    // so also gives null. The result may differ from entryID, which comes from the file's name.
    const QVariant uuid = parsed->toMap().value(kEntryFileUUID);
    return entryFileIsString(uuid) ? uuid.toString() : QString();
}

QString QMJournalEntryFile::description() const
{
    return QStringLiteral("<QMJournalEntryFile> (uuid:%1, created:%2, on disk:%3)")
        .arg(m_uuid, m_creationDate.toString(Qt::ISODate))
        .arg(m_lastSaveJournalFile ? 1 : 0);
}
