#pragma once
// Settings that belong to the user rather than to one device. They are kept
// in memory and every change is written to two stores at once: the process's
// standard user defaults and the cloud key-value store
// (platform::UbiquitousKeyValueStore), under the keys below, which other
// clients of the service share.
//
// At creation the object loads from exactly one store: the key-value store
// when it holds anything, else the standard user defaults. Afterwards local
// changes go to both stores, while changes that arrive in the key-value store
// from elsewhere update memory only (on the main queue).
//
// A will-change event (objectWillChange(), one publisher for the whole
// process, always delivered on the main thread) precedes every save and
// every reload.
//
// Values are QVariants inside: a value of an unexpected type that arrives
// from a store is kept as it is (valueForStoredKey() gives it back); the
// typed getters read such a value as empty. Setters and getters may be called
// from any thread.

#include "qmcorefoundation_export.h"
#include "platform/defaults/ChangePublisher.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {
struct Notification;
}

class QMCOREFOUNDATION_EXPORT QMSharedSettings {
public:
    // The shared instance, created on first use.
    static QMSharedSettings& defaultSettings();
    // Only instances created afterwards load from the standard user defaults
    // alone and ignore external changes; call before the first
    // defaultSettings().
    static void avoidUbiquitousKeyStore();

    // Stored key -> property name, in the order every key walk follows.
    static const QList<QPair<QString, QString>>& keyMap();

    QMSharedSettings();
    ~QMSharedSettings();
    QMSharedSettings(const QMSharedSettings&) = delete;
    QMSharedSettings& operator=(const QMSharedSettings&) = delete;

    // A null QString or an invalid QDateTime is "nothing" and removes the key
    // from both stores.
    QString emailAddress() const;
    void setEmailAddress(const QString& value);
    QString quillmarkAccountEmailAddress() const;
    void setQuillmarkAccountEmailAddress(const QString& value);
    QDateTime lastPromptedForNewsletter() const;
    void setLastPromptedForNewsletter(const QDateTime& value);
    QDateTime lastPromptedForMacApp() const;
    void setLastPromptedForMacApp(const QDateTime& value);
    QDateTime lastRunOnMac() const;
    void setLastRunOnMac(const QDateTime& value);
    QDateTime lastRunOnIOS() const; // set only by loading and clearLastRunValues()
    QString distinctID() const;
    void setDistinctID(const QString& value);
    // Created on first read when nothing is stored: a new random UUID in
    // upper-case text form, written to both stores.
    QString pathlogUUID();
    void setPathlogUUID(const QString& value);
    // A boolean number, or nothing.
    QVariant shouldEnableLocationHistorySyncNumber() const;
    void setShouldEnableLocationHistorySyncNumber(const QVariant& value);
    QString preferredPromptJournal() const;
    void setPreferredPromptJournal(const QString& value);
    QString firstiOSVersion() const;
    void setFirstiOSVersion(const QString& value);
    // "YES" or "NO".
    QString firstEntryCreated() const;
    void setFirstEntryCreated(const QString& value);

    // Absent reads false; writing stores a boolean number.
    bool shouldEnableLocationHistorySync() const;
    void setShouldEnableLocationHistorySync(bool value);

    // Observation side (objectWillChange is shared by every instance).
    static platform::ChangePublisher& objectWillChange();
    // On the main thread the subscribers have run when this returns; from
    // another thread the event is queued on the main queue.
    void publishObjectWillChange();
    // Stores "YES" for true and "NO" for false.
    void firstEntryCreated(bool created);
    // True exactly when firstEntryCreated is "YES" (case-sensitive).
    bool hasCreatedFirstEntry() const;

    // Sets lastRunOnIOS and lastRunOnMac to nothing through their setters.
    void clearLastRunValues();

    void setupUbiquitousKeyStore();
    void resetToUbiquitousStore();
    void resetToLocalDefaults();
    // Publishes the will-change event, then (unless saving is disabled)
    // writes the mapped property's value under `storedKey` to both stores.
    // Keys outside the map are ignored.
    void saveValueForKey(const QString& storedKey);
    // Hands the change to the main queue and returns.
    void ubiquitousStoreDidChange(const platform::Notification& notification);

    bool saveDisabled() const { return m_saveDisabled.load(); }

    // Key-value access by stored key: what the property holds (the
    // pathlogUUID getter runs for its key), and a write through the
    // property's setter. Unknown keys read as nothing and are not written.
    QVariant valueForStoredKey(const QString& storedKey);
    void setValueForStoredKey(const QVariant& value, const QString& storedKey);

    QString description() const;
    QString descriptionWithLocale(const QLocale& locale, unsigned indent) const;

private:
    QVariant field(const QString& storedKey) const;
    void applyFromStore(bool fromUbiquitousStore);
    void applyExternalChange(const QStringList& changedKeys);

    mutable std::recursive_mutex m_mutex; // guards m_values
    QHash<QString, QVariant> m_values; // by stored key
    std::atomic<bool> m_saveDisabled { false };
    platform::ObserverToken m_ubiquitousObserver;
    // Lets queued main-queue work find out that the object is gone.
    std::shared_ptr<QMSharedSettings*> m_lifetime;
};
