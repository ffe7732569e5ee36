#pragma once
// The crash-reporting user's identity and opt-out choice, kept in the
// process's standard user defaults (not the group suite) under
// "crash-logging-cache-key" as a binary property list, so that they are known
// at launch before the data store opens. A field that is absent is left out
// of the stored dictionary.
//
// Used from the main thread only: a load-replace-save takes no lock.

#include "qmcoreservices_export.h"
#include <QString>

#include <optional>

inline const QString QMCrashLoggingCacheKey = QStringLiteral("crash-logging-cache-key");

class QMUser;

class QMCORESERVICES_EXPORT QMCrashLoggingCache {
public:
    struct User {
        std::optional<QString> userID; // "userID"
        std::optional<QString> email; // "email"
        std::optional<bool> didOptOut; // "didOptOut"
        bool operator==(const User&) const = default;
    };

    QMCrashLoggingCache() = delete;

    // Reads give the cached record's field (nothing without a record); writes
    // load the record (an empty one when none), replace the field and save.
    static std::optional<QString> email();
    static void setEmail(const std::optional<QString>& email);
    static std::optional<QString> userID();
    static void setUserID(const std::optional<QString>& userID);
    // True when no record is cached or it holds no choice.
    static bool didOptOut();
    static void setDidOptOut(bool didOptOut);

    // Stores the email, then the user ID, each as its own load-replace-save.
    static void cacheUserDetails(const std::optional<QString>& email, const std::optional<QString>& userID);
    // Stores the user's email, then its userID, then the opt-out choice, each
    // as its own load-replace-save. Call on the user's context queue.
    static void cacheUserDetails(QMUser& user, bool userDidOptOut);
    static void discardUserCache();

    // Where reads come from: the process's standard defaults, or (for the
    // helper and the extensions, which report as the main application's
    // user chose) the persistent domain of that name. Writes always go to
    // the standard defaults. Set once at start, before crash logging.
    static void setReadDomain(const std::optional<QString>& domainName);

    // The record, or nothing when the value is missing, not data, or not a
    // property list of that shape.
    static std::optional<User> loadUser();
    // Nothing is stored when the record cannot be encoded.
    static void saveUser(const User& user);
};
