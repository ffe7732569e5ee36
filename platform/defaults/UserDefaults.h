#pragma once
// User-defaults suites shared by every process of the system.
//
// A suite is one persistent domain kept in "<preferences dir>/<suite>.plist"
// (see DomainFile for the file rules: write-through under a lock, merging only
// this process's changed keys, reloads when the file changes). Reads look in
// the suite's persistent domain, then in the registration domain, which is
// per process, in memory, and shared by every UserDefaults object.
//
// Change announcements:
// - UserDefaultsDidChangeNotification is posted on the default notification
//   centre after every change: synchronously on the writing thread for local
//   changes (sender: the object written through), and on the defaults change
//   thread for changes made by other processes (sender: the shared object of
//   the suite, suite(name) / standard()). The user info lists the changed keys.
// - observeKey() calls back with a key's new value on local and external
//   changes alike.
// The registration domain is not persisted and its changes are not announced.
//
// All members are thread-safe. Subclasses may refine objectForKey,
// setObjectForKey and registerDefaults: every typed read and write goes
// through those two, while removal by key and the domain operations work on
// raw keys.

#include "platform_defaults_export.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// Names of the volatile and global domains.
inline const QString QMRegistrationDomain = QStringLiteral("NSRegistrationDomain");
inline const QString QMArgumentDomain = QStringLiteral("NSArgumentDomain");
inline const QString QMGlobalDomain = QStringLiteral("NSGlobalDomain");

namespace platform {

inline const QString UserDefaultsDidChangeNotification = QStringLiteral("NSUserDefaultsDidChangeNotification");
// User-info keys of UserDefaultsDidChangeNotification: the changed keys
// (QStringList), the name of the domain that changed (QString), and whether
// another process made the change (bool).
inline const QString UserDefaultsChangedKeysKey = QStringLiteral("UserDefaultsChangedKeys");
inline const QString UserDefaultsDomainNameKey = QStringLiteral("UserDefaultsDomainName");
inline const QString UserDefaultsChangeIsExternalKey = QStringLiteral("UserDefaultsChangeIsExternal");

namespace detail {
class DomainFile;
}

class PLATFORM_DEFAULTS_EXPORT UserDefaults {
public:
    // The process's own domain, named by the main bundle's identifier (the
    // executable's name when the bundle has none).
    static UserDefaults& standard();
    static QString standardDomainName();

    // The process's one object of the suite; the standard object for the
    // standard domain's name. nullptr for a name that cannot name a suite
    // (see isValidSuiteName).
    static std::shared_ptr<UserDefaults> suite(const QString& suiteName);

    // A suite name is one file name: not empty, no "/", no "..", no NUL, not
    // starting with "." (hidden names are reserved for the system's own files
    // and for temporary files), and not the global domain.
    static bool isValidSuiteName(const QString& suiteName);

    virtual ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const QString& domainName() const { return m_domainName; }

    // The suite's value, else the registered default, else an invalid QVariant.
    virtual QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QUrl urlForKey(const QString& key) const;

    // Stores a property-list value; an invalid (null) QVariant removes the
    // key. A value a property list cannot hold is refused with a warning and
    // changes nothing.
    virtual void setObjectForKey(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    // A local file is stored as its path, any other URL as its text; an
    // empty URL removes the key.
    void setURL(const QUrl& url, const QString& key);
    void removeObjectForKey(const QString& key);

    // Adds to the process's registration domain (values a property list
    // cannot hold are skipped with a warning).
    virtual void registerDefaults(const QVariantMap& registrationDictionary);

    // The registration domain for QMRegistrationDomain; empty for any other
    // name (there is no argument domain here).
    QVariantMap volatileDomainForName(const QString& domainName) const;
    // The stored values of a suite or of the standard domain; empty when the
    // domain has none or the name is invalid.
    QVariantMap persistentDomainForName(const QString& domainName) const;
    // Replaces a whole persistent domain (every key not in `domain` goes).
    void setPersistentDomain(const QVariantMap& domain, const QString& domainName);
    void removePersistentDomainForName(const QString& domainName);

    // The registration domain overlaid with this suite's stored values.
    QVariantMap dictionaryRepresentation() const;

    // Writes anything not yet written and reloads the file. False when the
    // file could not be written.
    bool synchronize();

    // See the header comment. `executor` empty: the callback runs on the
    // thread that made or noticed the change.
    ObserverToken observeKey(const QString& key, Executor executor, std::function<void(const QVariant&)> callback);

protected:
    struct Domain {
        std::shared_ptr<detail::DomainFile> file;
        QString name;
    };
    // The domain of a suite, or of the standard domain when `suiteName` is
    // nullopt; nullopt when the name is refused.
    static std::optional<Domain> resolveDomain(const std::optional<QString>& suiteName);

    explicit UserDefaults(Domain domain);

private:
    static std::shared_ptr<UserDefaults> sharedObject(const QString& domainName);
    void applyChange(const QString& key, const std::optional<QVariant>& value);
    void announce(const QStringList& keys, const void* sender) const;

    std::shared_ptr<detail::DomainFile> m_file;
    QString m_domainName;
};

} // namespace platform
