// A small dictionary in a property-list file: pending changes, re-reading before writing, and
// keeping the file format.
#include "QMXKit/Configuration/PersistentPropertyList.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// Keeps two maps, the file's content as last read and the pending changes over it, and turns each
// change into a read, merge and write of the whole file. setValue() stores a pending value between
// two notices and calls synchronize(), which runs readProps(), overlays the pending map, drops the
// null markers and passes the result to writeProps(). After a successful write the merged map
// becomes the stored one and the pending map is emptied. The mutex is not recursive, so it is
// released before observers run or another locking method is called.
QVariantMap propertyListOverlaid(QVariantMap base, const QVariantMap& changes)
{
    // Changes win on equal keys: {a: 1, b: 2} overlaid with {b: 3} gives {a: 1, b: 3}.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QString propertyListExpandTilde(const QString& path)
{
    if (path == QStringLiteral("~"))
        return QDir::homePath();
    // The slash is kept by mid(1), so "~/x" becomes the home folder plus "/x"; a form such as
    // "~name/x" is returned unchanged.
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

PersistentPropertyList::PersistentPropertyList(const QUrl& url)
    : m_propertyListURL(url)
{
}

QMResult<std::unique_ptr<PersistentPropertyList>> PersistentPropertyList::createWithPropertyListURL(const QUrl& url)
{
    // The constructor is private, which rules out std::make_unique. No observer can be registered
    // yet, so this first read notifies nobody.
    std::unique_ptr<PersistentPropertyList> list(new PersistentPropertyList(url));
    if (QMStatus read = list->readProps(); !read)
        return read.error();
    return list;
}

QVariant PersistentPropertyList::nullMarker()
{
    // A valid QVariant holding a null pointer, so a pending removal can be told from a key that
    // has no entry at all.
    return QVariant::fromValue(nullptr);
}

bool PersistentPropertyList::isNullMarker(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

platform::PropertyListFormat PersistentPropertyList::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

QUrl PersistentPropertyList::propertyListURL() const
{
    std::lock_guard lock(m_mutex);
    return m_propertyListURL;
}

QVariantMap PersistentPropertyList::properties() const
{
    std::lock_guard lock(m_mutex);
    return m_properties;
}

QVariantMap PersistentPropertyList::dirtyProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_dirtyProperties;
}

QVariantMap PersistentPropertyList::allProperties() const
{
    std::lock_guard lock(m_mutex);
    if (m_dirtyProperties.isEmpty())
        return m_properties;
    // Both maps are read under one lock, so the result never mixes states from before and after a
    // synchronize().
    return propertyListOverlaid(m_properties, m_dirtyProperties);
}

QMStatus PersistentPropertyList::readProps()
{
    const QUrl url = propertyListURL();
    if (url.isEmpty())
        return QMError(QMCocoaErrorDomain, QMFileReadUnknownError);

    QByteArray data;
    QFile file(url.toLocalFile());
    if (!file.exists()) {
        // A missing file reads as an empty dictionary; it is made on the first write.
        const QMResult<QByteArray> empty
            = platform::PropertyList::write(QVariantMap(), platform::PropertyListFormat::Binary);
        // The empty dictionary is encoded in memory so that a missing file takes the same parsing
        // and format detection as a real one.
        if (!empty)
            return empty.error();
        data = *empty;
    } else if (!file.open(QIODevice::ReadOnly)) {
        return QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, file.errorString());
    } else {
        data = file.readAll();
    }

    const QMResult<QVariant> parsed = platform::PropertyList::read(data);
    if (!parsed)
        return parsed.error();
    // All checks come before any member is changed, so a failed read leaves the earlier properties
    // and format in place.
    if (parsed->metaType() != QMetaType::fromType<QVariantMap>())
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
            QStringLiteral("The property list is not a dictionary"));
    const QVariantMap fresh = parsed->toMap();

    QVariantMap previous;
    {
        std::lock_guard lock(m_mutex);
        m_format = platform::PropertyList::formatOf(data);
        previous = m_properties;
        m_properties = fresh;
    }
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        // A key that is new in the file has an invalid previous value and so counts as changed.
        // The lock is already released, so observers may call the accessors.
        if (previous.value(it.key()) != it.value()) {
            notify(it.key(), ChangePhase::WillChange);
            notify(it.key(), ChangePhase::DidChange);
        }
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        // The first loop walks only keys still in the file, so dropped ones need this second pass.
        if (!fresh.contains(it.key())) {
            notify(it.key(), ChangePhase::WillChange);
            notify(it.key(), ChangePhase::DidChange);
        }
    }
    return {};
}

QMStatus PersistentPropertyList::writeProps(const QVariantMap& dictionary)
{
    // Uses the format found by the last read, so an existing file keeps its own.
    const QMResult<QByteArray> data = platform::PropertyList::write(dictionary, format());
    if (!data)
        return data.error();
    // Replaced whole: a reader, or a process killed while writing, never
    // leaves a list cut short.
    if (QMStatus written = platform::AtomicFile::write(propertyListURL().toLocalFile(), *data); !written)
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, written.error().description());
    return {};
}

bool PersistentPropertyList::synchronize()
{
    // Reading first keeps keys another process wrote; if it fails, nothing is written and the
    // pending changes stay.
    if (QMStatus read = readProps(); !read) {
        QMLogWarn("Failed to read property list %@ - %@", propertyListURL(), read.error());
        return false;
    }
    QVariantMap merged;
    {
        std::lock_guard lock(m_mutex);
        if (m_dirtyProperties.isEmpty())
            return true;
        // With {a: 1, b: 2} in the file and a pending removal of a and c = 3, the overlay holds a
        // marker for a, and the loop below leaves {b: 2, c: 3} to be written.
        merged = propertyListOverlaid(m_properties, m_dirtyProperties);
    }
    for (auto it = merged.begin(); it != merged.end();) {
        // The map's erase() returns the next entry, so the iterator is advanced only when nothing
        // was removed.
        if (isNullMarker(it.value()))
            it = merged.erase(it);
        else
            ++it;
    }
    if (QMStatus written = writeProps(merged); !written) {
        QMLogWarn("Failed to write property list %@ - %@", propertyListURL(), written.error());
        return false;
    }
    std::lock_guard lock(m_mutex);
    // The next re-read compares the file with this map, so it must hold what was just written.
    m_properties = merged;
    m_dirtyProperties.clear();
    return true;
}

QVariant PersistentPropertyList::valueForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    // A pending removal comes back as the null marker, which is a valid QVariant, and not as the
    // older stored value.
    if (auto pending = m_dirtyProperties.constFind(key); pending != m_dirtyProperties.cend())
        return *pending;
    return m_properties.value(key);
}

void PersistentPropertyList::setValue(const QVariant& value, const QString& key)
{
    // The pending map needs an entry even for a removal, or the overlay would bring the file's
    // value back.
    const QVariant stored = value.isValid() ? value : nullMarker();
    const QVariant current = allProperties().value(key);
    // A removal of an absent key changes nothing either.
    if (current == stored || (!current.isValid() && isNullMarker(stored)))
        return;
    notify(key, ChangePhase::WillChange);
    {
        std::lock_guard lock(m_mutex);
        m_dirtyProperties.insert(key, stored);
    }
    notify(key, ChangePhase::DidChange);
    // A failure is only logged there; the value stays pending, is still returned by valueForKey()
    // and is tried again by the next synchronize().
    synchronize();
}

void PersistentPropertyList::setBool(bool value, const QString& key)
{
    setValue(QVariant(value), key);
}

void PersistentPropertyList::setInteger(qint64 value, const QString& key)
{
    setValue(QVariant(value), key);
}

namespace {
bool propertyListIsNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

bool PersistentPropertyList::boolForKey(const QString& key) const
{
    const QVariant value = valueForKey(key);
    // Only number types count: a stored string "true" gives false here, although QVariant itself
    // would convert it.
    return propertyListIsNumber(value) ? value.toBool() : false;
}

qint64 PersistentPropertyList::integerForKey(const QString& key) const
{
    const QVariant value = valueForKey(key);
    // A missing key, a null marker and a stored zero all give 0; valueForKey() tells them apart.
    return propertyListIsNumber(value) ? value.toLongLong() : 0;
}

void PersistentPropertyList::setURL(const QUrl& url, const QString& key)
{
    // An empty URL removes the key instead of storing an empty path.
    setValue(url.isEmpty() ? QVariant() : QVariant(url.toLocalFile()), key);
}

QUrl PersistentPropertyList::URLForKey(const QString& key) const
{
    const QVariant value = valueForKey(key);
    if (value.metaType() != QMetaType::fromType<QString>())
        return {};
    // The tilde is expanded on reading only, so the file keeps the short form.
    return QUrl::fromLocalFile(propertyListExpandTilde(value.toString()));
}

std::optional<QVariantMap> PersistentPropertyList::dictionaryForKey(const QString& key) const
{
    const QVariant value = valueForKey(key);
    // A missing key gives no value, while a stored empty dictionary gives an empty map.
    if (value.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    return value.toMap();
}

void PersistentPropertyList::addChangeObserver(ChangeObserver observer)
{
    std::lock_guard lock(m_mutex);
    // Observers stay for the life of the list, so whatever they capture must live as long.
    m_observers.push_back(std::move(observer));
}

void PersistentPropertyList::notify(const QString& key, ChangePhase phase) const
{
    std::vector<ChangeObserver> observers;
    {
        std::lock_guard lock(m_mutex);
        // Calling from a copy lets an observer use the list or add another observer without a
        // deadlock; one added during a notice is first called at the next.
        observers = m_observers;
    }
    for (const ChangeObserver& observer : observers)
        observer(key, phase);
}
