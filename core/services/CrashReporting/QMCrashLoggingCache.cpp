// The cached crash-reporting user and opt-out under "crash-logging-cache-key": loading, saving and
// the per-field setters.
#include "core/services/CrashReporting/QMCrashLoggingCache.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/entities/Users/QMUser.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QVariantMap>

namespace {

// Names of the fields inside the stored record. After a change here, values saved under the old
// name would read as absent.
const QString kUserIDKey = QStringLiteral("userID");
const QString kEmailKey = QStringLiteral("email");
const QString kDidOptOutKey = QStringLiteral("didOptOut");

// The net services remember and forget the signed-in account through this
// cache from the moment the core loads.
const bool installedForNetServices = [] {
    // Runs while static objects are initialised, and only registers the callbacks. The first
    // receives e-mail, then user ID; both have the same type, so the compiler would not notice a
    // swap.
    QMBaseNetServices::setAccountCache({
        [](const std::optional<QString>& email, const std::optional<QString>& userID) {
            QMCrashLoggingCache::cacheUserDetails(email, userID);
        },
        [] { QMCrashLoggingCache::discardUserCache(); },
    });
    // The value has no meaning; it gives the constant something to be initialised with.
    return true;
}();

// Reads an optional field of the wanted type; false when present with another type.
template <typename T> bool readField(const QVariantMap& map, const QString& key, std::optional<T>& out)
{
    const auto it = map.find(key);
    // An absent field is valid and leaves out as it was. The type must match exactly, without
    // conversion: the string "true" under didOptOut makes this return false.
    if (it == map.end())
        return true;
    if (it->typeId() != QMetaType::fromType<T>().id())
        return false;
    out = it->value<T>();
    return true;
}

// Loads the whole record, changes it and writes it back, so the fields the change does not touch
// survive. A missing or unreadable record starts as an empty user.
template <typename Change> void update(Change change)
{
    QMCrashLoggingCache::User user = QMCrashLoggingCache::loadUser().value_or(QMCrashLoggingCache::User {});
    change(user);
    QMCrashLoggingCache::saveUser(user);
}

} // namespace

namespace {

std::optional<QString>& readDomain()
{
    // A static inside the function exists from the first call on, whatever the order in which
    // other files' statics are initialised.
    static std::optional<QString> domain;
    return domain;
}

} // namespace

// Redirects loadUser() and the getters built on it; nullopt returns them to the standard lookup.
// Saving and discarding stay with the standard defaults either way.
void QMCrashLoggingCache::setReadDomain(const std::optional<QString>& domainName)
{
    readDomain() = domainName;
}

std::optional<QMCrashLoggingCache::User> QMCrashLoggingCache::loadUser()
{
    const QVariant stored = readDomain()
        ? platform::UserDefaults::standard().persistentDomainForName(*readDomain()).value(QMCrashLoggingCacheKey)
        : platform::UserDefaults::standard().objectForKey(QMCrashLoggingCacheKey);
    // The record is kept as property-list bytes, so a stored value of any other type counts as no
    // user.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QMResult<QVariant> plist = platform::PropertyList::read(stored.toByteArray());
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = plist->toMap();
    User user;
    // One field of the wrong type discards the whole record: a numeric email also loses the user
    // ID, and didOptOut() then answers true.
    if (!readField(map, kUserIDKey, user.userID) || !readField(map, kEmailKey, user.email)
        || !readField(map, kDidOptOutKey, user.didOptOut))
        return std::nullopt;
    return user;
}

// Fields that are not set are left out of the map, and loadUser() reads them back as nullopt.
void QMCrashLoggingCache::saveUser(const User& user)
{
    QVariantMap map;
    if (user.userID)
        map.insert(kUserIDKey, *user.userID);
    if (user.email)
        map.insert(kEmailKey, *user.email);
    if (user.didOptOut)
        map.insert(kDidOptOutKey, *user.didOptOut);
    const QMResult<QByteArray> data = platform::PropertyList::write(map, platform::PropertyListFormat::Binary);
    // If encoding fails, the previously stored record stays in place.
    if (!data)
        return;
    platform::UserDefaults::standard().setObjectForKey(*data, QMCrashLoggingCacheKey);
}

std::optional<QString> QMCrashLoggingCache::email()
{
    const std::optional<User> user = loadUser();
    // nullopt stands both for no readable record and for a record without an e-mail.
    return user ? user->email : std::nullopt;
}

void QMCrashLoggingCache::setEmail(const std::optional<QString>& email)
{
    update([&email](User& user) { user.email = email; });
}

std::optional<QString> QMCrashLoggingCache::userID()
{
    const std::optional<User> user = loadUser();
    return user ? user->userID : std::nullopt;
}

void QMCrashLoggingCache::setUserID(const std::optional<QString>& userID)
{
    update([&userID](User& user) { user.userID = userID; });
}

bool QMCrashLoggingCache::didOptOut()
{
    const std::optional<User> user = loadUser();
    // An unknown choice counts as opted out. No record and a record without the field both give
    // true; only a stored false gives false.
    return !user || !user->didOptOut || *user->didOptOut;
}

void QMCrashLoggingCache::setDidOptOut(bool didOptOut)
{
    update([didOptOut](User& user) { user.didOptOut = didOptOut; });
}

// Each setter does its own load and save, and nullopt clears the field. The opt-out choice is not
// touched: cached right after a discard, the user still counts as opted out until
// setDidOptOut(false).
void QMCrashLoggingCache::cacheUserDetails(const std::optional<QString>& email, const std::optional<QString>& userID)
{
    setEmail(email);
    setUserID(userID);
}

void QMCrashLoggingCache::cacheUserDetails(QMUser& user, bool userDidOptOut)
{
    // Only a null string becomes nullopt; an empty but non-null one is stored as an empty value.
    const auto optional = [](const QString& value) { return value.isNull() ? std::nullopt : std::optional(value); };
    setEmail(optional(user.email()));
    setUserID(optional(user.userID()));
    setDidOptOut(userDidOptOut);
}

void QMCrashLoggingCache::discardUserCache()
{
    // Removes the opt-out choice along with the account, so with no read domain set didOptOut() is
    // true until a choice is saved again.
    platform::UserDefaults::standard().removeObjectForKey(QMCrashLoggingCacheKey);
}
