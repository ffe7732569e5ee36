#pragma once
// A small dictionary kept in a property-list file, read and written whole.
//
// Changes are kept as pending ("dirty") values and written at once by
// synchronize(), which first re-reads the file: keys another process changed
// are picked up, and a key changed here wins over the file's value. A pending
// removal is kept as a null marker until it is written.
//
// Observers are told before and after each key changes (a set that changes
// the value, or a re-read that changes or drops a key); nothing else sends
// these notices. Accessors of the three dictionaries and the URL are
// guarded, but the list as a whole is meant for one thread (the main one).

#include "qmxkitbase_export.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMXKITBASE_EXPORT PersistentPropertyList {
public:
    enum class ChangePhase { WillChange, DidChange };
    using ChangeObserver = std::function<void(const QString& key, ChangePhase phase)>;

    // Reads the file; a missing file counts as an empty dictionary (and is
    // not created). Any other read or parse failure is the error.
    static QMResult<std::unique_ptr<PersistentPropertyList>> createWithPropertyListURL(const QUrl& url);

    // The stand-in for the null object of removed keys.
    static QVariant nullMarker();
    static bool isNullMarker(const QVariant& value);

    platform::PropertyListFormat format() const;
    QUrl propertyListURL() const;
    QVariantMap properties() const;
    QVariantMap dirtyProperties() const;
    // properties() overlaid with the pending changes (null markers included).
    QVariantMap allProperties() const;

    QMStatus readProps();
    QMStatus writeProps(const QVariantMap& dictionary);
    // Re-reads, merges the pending changes, writes; false (logged) on a read
    // or write failure, which keeps the pending changes.
    bool synchronize();

    // A pending value (a null marker for a pending removal), else the stored
    // value; an invalid QVariant for none.
    QVariant valueForKey(const QString& key) const;
    QVariant objectForKey(const QString& key) const { return valueForKey(key); }
    // An invalid QVariant removes the key. Nothing happens when the value is
    // the current one; otherwise notices, then synchronize().
    void setValue(const QVariant& value, const QString& key);
    void setObject(const QVariant& value, const QString& key) { setValue(value, key); }
    void removeObjectForKey(const QString& key) { setValue(QVariant(), key); }

    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    // Stores the URL's path.
    void setURL(const QUrl& url, const QString& key);
    // A stored string as a file URL (a leading "~" is the home folder);
    // nothing for any other type.
    QUrl URLForKey(const QString& key) const;
    // The stored value only when it is a dictionary.
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;

    void addChangeObserver(ChangeObserver observer);

private:
    explicit PersistentPropertyList(const QUrl& url);
    void notify(const QString& key, ChangePhase phase) const;

    mutable std::mutex m_mutex;
    platform::PropertyListFormat m_format = platform::PropertyListFormat::Binary;
    QUrl m_propertyListURL;
    QVariantMap m_properties;
    QVariantMap m_dirtyProperties;
    std::vector<ChangeObserver> m_observers;
};
