#pragma once
// The one stored "SyncSettings" record of a store: the account-wide sync
// switches (the user opted out of sync; the master key stays in this
// device's keychain only), synced as the named record "syncSettings".
//
// Any process reads and changes them through the shared accessors, which
// work on one private context of the shared store stack ("QMSyncSettings
// context") that takes in what other contexts of the process save. They
// block the calling thread until that context's queue has run the work and
// may also be called from work already on that queue. They need the shared
// store stack; without one, access runs nothing and the flags read false.

#include "qmcoremodel_export.h"
#include "_QMSyncSettings.h"

#include <functional>

inline const QString QMSyncSettingsCacheKey = QStringLiteral("QMCachedSyncSettingsKey");

class QMCOREMODEL_EXPORT QMSyncSettings : public _QMSyncSettings {
public:
    // The store's record, fetched (fetch limit 1) or, when there is none (or
    // the fetch fails), inserted into `context` (unsaved). Cached in the
    // context's user information under "QMCachedSyncSettingsKey" and reused
    // while it still belongs to a context. Call on the context's queue.
    static QMSyncSettings* cached(platform::ManagedObjectContext& context);
    static QMSyncSettings* settingsIn(platform::ManagedObjectContext& context) { return cached(context); }

    // Runs `block` with the record of the shared context, then saves that
    // context when the record has unsaved changes (a failed save is logged
    // and the changes wait for the next one).
    static void access(const std::function<void(QMSyncSettings&)>& block);
    // The flags of the shared context's record; the first read in a store
    // without a record makes one and saves it.
    static bool sharedUserHasOptedOutOfSync();
    static bool sharedOnlyStoreMasterKeyLocally();

    // The shared context, made on first use for the current shared store
    // stack; null without one.
    static platform::ManagedObjectContext* sharedSettingsContext();
    // Forgets the shared context (a new store stack, tests).
    static void resetSharedSettingsContext();

    // The record's uuid is always its record name, "syncSettings".
    void awakeFromInsert() override;

protected:
    const QString& editDateKeyPath() const override;
};
