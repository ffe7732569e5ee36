// The user-defaults suites: shared objects per suite, typed reads and writes, the registration
// domain, and change announcements.
#include "platform/defaults/UserDefaults.h"

#include "platform/defaults/DefaultsRegistry.h"
#include "platform/defaults/DefaultsValues.h"
#include "platform/defaults/DomainFile.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace platform {

namespace {

// Guards the map below and the creation of its entries. It is not recursive, so code running under
// it must not call sharedObject().
std::mutex g_sharedObjectsMutex;
// Owns the shared object of each domain used so far. Neither the map nor its entries are removed
// in this file, which is what lets other code here keep raw pointers to the objects.
QHash<QString, std::shared_ptr<UserDefaults>>& sharedObjects()
{
    static auto* objects = new QHash<QString, std::shared_ptr<UserDefaults>>;
    return *objects;
}

// Takes the last path component of the running program: a link to /opt/app/bin/notes gives
// "notes". An unreadable link gives an empty target and so the fixed name.
QString executableName()
{
    const QString name = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return name.isEmpty() ? QStringLiteral("quillmark") : QFileInfo(name).fileName();
}

// Shared by local and external changes; the external flag in the user info lets a receiver tell
// them apart.
void postChange(const void* sender, const QString& domainName, const QStringList& keys, bool external)
{
    NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification, sender,
        { { UserDefaultsChangedKeysKey, keys }, { UserDefaultsDomainNameKey, domainName },
            { UserDefaultsChangeIsExternalKey, external } });
}

} // namespace

// Worked out once and then constant for the process, so the standard domain cannot move to another
// file while running. A bundle identifier that is empty or fails the suite-name check gives way to
// the executable name.
QString UserDefaults::standardDomainName()
{
    static const QString name = [] {
        const QString identifier = Bundle::main().bundleIdentifier();
        if (isValidSuiteName(identifier))
            return identifier;
        return executableName();
    }();
    return name;
}

// The name becomes part of a file name, so anything that could leave the directory or cut the name
// short is refused. "com.example.app" passes, while "a/b", "a..b" and ".hidden" do not. The
// leading-dot rule also keeps suites away from the hidden file of the key-value store, and the
// global domain is not available as a suite.
bool UserDefaults::isValidSuiteName(const QString& suiteName)
{
    return !suiteName.isEmpty() && !suiteName.contains(QLatin1Char('/')) && !suiteName.contains(QLatin1String(".."))
        && !suiteName.contains(QChar(0)) && !suiteName.startsWith(QLatin1Char('.')) && suiteName != QMGlobalDomain;
}

// Returns the one object for a domain, creating it on first use. Callers check the name first,
// since it is not checked here. The lock is held from lookup to the end of setup, so two threads
// asking for a new name get the same object, with its sink and fallback already set.
std::shared_ptr<UserDefaults> UserDefaults::sharedObject(const QString& domainName)
{
    std::lock_guard lock(g_sharedObjectsMutex);
    // operator[] inserts an empty pointer for an unknown name. The reference stays usable because
    // no other insertion can happen while the lock is held.
    auto& slot = sharedObjects()[domainName];
    if (!slot) {
        auto file = detail::DefaultsRegistry::shared().domainFile(domainName);
        slot.reset(new UserDefaults(Domain { file, domainName }));
        // A raw pointer is enough for the sink, as the map keeps the object alive. A shared
        // pointer would make the object and its file own each other.
        const UserDefaults* sender = slot.get();
        file->setExternalChangeSink(
            [sender, domainName](const QStringList& keys) { postChange(sender, domainName, keys, true); });
        // Lets key observers receive the registered value when a key is removed, the same value
        // objectForKey() would then return.
        file->setFallback([](const QString& key) {
            return detail::DefaultsRegistry::shared().registeredValue(key).value_or(QVariant());
        });
    }
    return slot;
}

UserDefaults& UserDefaults::standard()
{
    // Caching the pointer spares later calls the lock and the lookup; the map still holds the
    // ownership.
    static UserDefaults* object = sharedObject(standardDomainName()).get();
    return *object;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& suiteName)
{
    if (!isValidSuiteName(suiteName))
        return nullptr;
    return sharedObject(suiteName);
}

// No suite name means the standard domain. The result carries the same file object as the shared
// instance, so a UserDefaults built from it sees the same values and pending changes. Going
// through sharedObject() also ensures that the sink and fallback are set.
std::optional<UserDefaults::Domain> UserDefaults::resolveDomain(const std::optional<QString>& suiteName)
{
    const QString name = suiteName ? *suiteName : standardDomainName();
    if (!isValidSuiteName(name))
        return std::nullopt;
    auto shared = sharedObject(name);
    return Domain { shared->m_file, name };
}

UserDefaults::UserDefaults(Domain domain)
    : m_file(std::move(domain.file))
    , m_domainName(std::move(domain.name))
{
}

UserDefaults::~UserDefaults() = default;

// A stored value wins even if it is false, zero or empty: with true registered and false stored,
// the result is false. The registered value is used only when the domain lacks the key.
QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (auto stored = m_file->value(key))
        return *stored;
    return detail::DefaultsRegistry::shared().registeredValue(key).value_or(QVariant());
}

// Like the other typed getters, this converts the result of objectForKey(), so registered values
// count too and a key found nowhere reaches the converter as an invalid QVariant.
bool UserDefaults::boolForKey(const QString& key) const
{
    return defaults_values::toBool(objectForKey(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return defaults_values::toInteger(objectForKey(key));
}

float UserDefaults::floatForKey(const QString& key) const
{
    // Floats are stored as doubles. Widening is exact, so narrowing here gives back the float that
    // setFloat() was given.
    return static_cast<float>(defaults_values::toDouble(objectForKey(key)));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return defaults_values::toDouble(objectForKey(key));
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return defaults_values::toString(objectForKey(key));
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    return defaults_values::toData(objectForKey(key));
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    return defaults_values::toArray(objectForKey(key));
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    return defaults_values::toDictionary(objectForKey(key));
}

QUrl UserDefaults::urlForKey(const QString& key) const
{
    return defaults_values::toUrl(objectForKey(key));
}

// Runs after the file call has returned, with the keys whose values changed; an empty list posts
// nothing. The general notification goes out before the key observers are called.
void UserDefaults::announce(const QStringList& keys, const void* sender) const
{
    if (keys.isEmpty())
        return;
    postChange(sender, m_domainName, keys, false);
    m_file->notifyKeyObservers(keys);
}

// The keys are announced even when the write failed, because the new value is already what readers
// in this process see.
void UserDefaults::applyChange(const QString& key, const std::optional<QVariant>& value)
{
    QMStatus status;
    const QStringList keys = m_file->apply({ { key, value } }, &status);
    if (!status.ok())
        qWarning("defaults: the change of %s in %s is kept in memory only for now: %s", qPrintable(key),
            qPrintable(m_domainName), qPrintable(status.error().description()));
    announce(keys, this);
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        applyChange(key, std::nullopt);
        return;
    }
    // apply() accepts only normalized property-list values, so conversion comes first. On refusal
    // the previous value stays and nothing is announced.
    auto normalized = defaults_values::normalized(value);
    if (!normalized) {
        qWarning("defaults: refusing to store a value of type %s under %s: not a property-list value",
            value.typeName() ? value.typeName() : "?", qPrintable(key));
        return;
    }
    applyChange(key, *normalized);
}

void UserDefaults::setBool(bool value, const QString& key)
{
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::setInteger(qint64 value, const QString& key)
{
    setObjectForKey(QVariant::fromValue<qint64>(value), key);
}

void UserDefaults::setFloat(float value, const QString& key)
{
    // The widened value is what doubleForKey() reads: 0.1f comes back as about 0.10000000149, not
    // 0.1.
    setObjectForKey(QVariant(static_cast<double>(value)), key);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::setURL(const QUrl& url, const QString& key)
{
    // An empty URL becomes an invalid QVariant, which removes the key.
    setObjectForKey(url.isEmpty() ? QVariant() : QVariant(defaults_values::fromUrl(url)), key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // Only the stored value goes; a registered value for the key becomes visible again.
    applyChange(key, std::nullopt);
}

// Entries are checked one by one, so a bad value drops only its own key. The registry is shared by
// the process, so the accepted values serve as fallbacks for every suite, not just this object. No
// change is announced from here.
void UserDefaults::registerDefaults(const QVariantMap& registrationDictionary)
{
    QVariantMap accepted;
    for (auto it = registrationDictionary.cbegin(); it != registrationDictionary.cend(); ++it) {
        if (auto normalized = defaults_values::normalized(it.value()))
            accepted.insert(it.key(), *normalized);
        else
            qWarning("defaults: not registering %s: not a property-list value", qPrintable(it.key()));
    }
    detail::DefaultsRegistry::shared().registerDefaults(accepted);
}

QVariantMap UserDefaults::volatileDomainForName(const QString& domainName) const
{
    if (domainName == QMRegistrationDomain)
        return detail::DefaultsRegistry::shared().registrationDomain();
    return {};
}

QVariantMap UserDefaults::persistentDomainForName(const QString& domainName) const
{
    // The object's own domain is read directly, without the name check or the shared map.
    // Registered values are not included in either case.
    if (domainName == m_domainName)
        return m_file->values();
    if (!isValidSuiteName(domainName))
        return {};
    return sharedObject(domainName)->m_file->values();
}

void UserDefaults::setPersistentDomain(const QVariantMap& domain, const QString& domainName)
{
    if (!isValidSuiteName(domainName)) {
        qWarning("defaults: refusing to set the persistent domain %s: not a valid domain name", qPrintable(domainName));
        return;
    }
    // The dictionary is normalized as a whole, so one unsuitable value rejects all of it and
    // leaves the domain as it was, unlike registerDefaults().
    auto normalized = defaults_values::normalized(QVariant(domain));
    if (!normalized) {
        qWarning("defaults: refusing to set the persistent domain %s: it holds a value a property list cannot hold",
            qPrintable(domainName));
        return;
    }
    // The temporary shared pointer ends with this statement, but the map still owns the object, so
    // the raw pointer stays valid. For its own domain this object is the target, and thus the
    // sender of the notification.
    const UserDefaults* target = domainName == m_domainName ? this : sharedObject(domainName).get();
    QMStatus status;
    const QStringList keys = target->m_file->replaceAll(normalized->toMap(), &status);
    if (!status.ok())
        qWarning("defaults: cannot write the persistent domain %s: %s", qPrintable(domainName),
            qPrintable(status.error().description()));
    target->announce(keys, target);
}

void UserDefaults::removePersistentDomainForName(const QString& domainName)
{
    if (!isValidSuiteName(domainName))
        return;
    const UserDefaults* target = domainName == m_domainName ? this : sharedObject(domainName).get();
    QMStatus status;
    const QStringList keys = target->m_file->removeAll(&status);
    if (!status.ok())
        qWarning("defaults: cannot remove the persistent domain %s: %s", qPrintable(domainName),
            qPrintable(status.error().description()));
    // The removed keys are announced like any other local change, so key observers are called with
    // the registered value or an invalid QVariant.
    target->announce(keys, target);
}

// Starts from the registered values and lets stored ones overwrite them: registered {a: 1, b: 2}
// with stored {b: 3} gives {a: 1, b: 3}.
QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QVariantMap result = detail::DefaultsRegistry::shared().registrationDomain();
    const QVariantMap stored = m_file->values();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

bool UserDefaults::synchronize()
{
    return m_file->synchronize().ok();
}

// The observer is attached to the file object, not to this instance, so it also hears changes made
// through another UserDefaults that shares the file.
ObserverToken UserDefaults::observeKey(
    const QString& key, Executor executor, std::function<void(const QVariant&)> callback)
{
    return m_file->observeKey(key, std::move(executor), std::move(callback));
}

} // namespace platform
