// The user's settings kept in memory and written to both the standard defaults and the cloud key-
// value store.
#include "core/foundation/Preferences/QMSharedSettings.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMDictionaryDescription.h"
#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace {

const QString kEmailAddress = QStringLiteral("EmailAddress");
const QString kQuillmarkAccountEmailAddress = QStringLiteral("QuillmarkAccountEmailAddress");
const QString kLastPromptedForNewsletter = QStringLiteral("LastPromptedForNewsletter");
const QString kLastPromptedForMacApp = QStringLiteral("LastPromptedForMacApp");
const QString kLastRunOnMac = QStringLiteral("LastRunOnMac");
const QString kLastRunOnIOS = QStringLiteral("LastRunOnIOS");
const QString kDistinctID = QStringLiteral("DistinctID");
const QString kPathlogUUID = QStringLiteral("PathlogUUIDKey");
const QString kShouldEnableLocationHistorySync = QStringLiteral("ShouldEnableLocationHistorySyncKey");
const QString kPreferredPromptJournal = QStringLiteral("PreferredPromptJournal");
const QString kFirstiOSVersion = QStringLiteral("FirstiOSVersion");
const QString kFirstEntryCreated = QStringLiteral("FirstEntryCreated");

std::atomic<bool> g_avoidUbiquitousKeyStore { false };

QVariant fromString(const QString& value)
{
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant fromDate(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

QString asString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QDateTime asDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

bool isMapped(const QString& storedKey)
{
    const auto& map = QMSharedSettings::keyMap();
    return std::any_of(map.cbegin(), map.cend(), [&](const auto& entry) { return entry.first == storedKey; });
}

} // namespace

const QList<QPair<QString, QString>>& QMSharedSettings::keyMap()
{
    static const QList<QPair<QString, QString>> map = {
        { kEmailAddress, QStringLiteral("emailAddress") },
        { kQuillmarkAccountEmailAddress, QStringLiteral("quillmarkAccountEmailAddress") },
        { kLastPromptedForNewsletter, QStringLiteral("lastPromptedForNewsletter") },
        { kLastPromptedForMacApp, QStringLiteral("lastPromptedForMacApp") },
        { kLastRunOnMac, QStringLiteral("lastRunOnMac") },
        { kLastRunOnIOS, QStringLiteral("lastRunOnIOS") },
        { kDistinctID, QStringLiteral("distinctID") },
        { kPathlogUUID, QStringLiteral("pathlogUUID") },
        { kShouldEnableLocationHistorySync, QStringLiteral("shouldEnableLocationHistorySyncNumber") },
        { kPreferredPromptJournal, QStringLiteral("preferredPromptJournal") },
        { kFirstiOSVersion, QStringLiteral("firstiOSVersion") },
        { kFirstEntryCreated, QStringLiteral("firstEntryCreated") },
    };
    return map;
}

QMSharedSettings& QMSharedSettings::defaultSettings()
{
    static QMSharedSettings* settings = new QMSharedSettings;
    return *settings;
}

void QMSharedSettings::avoidUbiquitousKeyStore()
{
    g_avoidUbiquitousKeyStore.store(true);
}

QMSharedSettings::QMSharedSettings()
    : m_lifetime(std::make_shared<QMSharedSettings*>(this))
{
    setupUbiquitousKeyStore();
}

QMSharedSettings::~QMSharedSettings()
{
    m_ubiquitousObserver.reset();
}

// MARK: Loading and saving

void QMSharedSettings::setupUbiquitousKeyStore()
{
    if (g_avoidUbiquitousKeyStore.load()) {
        resetToLocalDefaults();
        return;
    }
    auto& store = platform::UbiquitousKeyValueStore::defaultStore();
    m_ubiquitousObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::UbiquitousKeyValueStoreDidChangeExternallyNotification, &store, {},
        [this](const platform::Notification& notification) { ubiquitousStoreDidChange(notification); });
    if (!store.synchronize())
        QMLogError("NSUbiquitousKeyValueStore synchronization failed.");
    if (!store.dictionaryRepresentation().isEmpty())
        resetToUbiquitousStore();
    else
        resetToLocalDefaults();
}

void QMSharedSettings::applyFromStore(bool fromUbiquitousStore)
{
    m_saveDisabled = true;
    for (const auto& [storedKey, property] : keyMap()) {
        const QVariant value = fromUbiquitousStore
            ? platform::UbiquitousKeyValueStore::defaultStore().objectForKey(storedKey)
            : platform::UserDefaults::standard().objectForKey(storedKey);
        setValueForStoredKey(value, storedKey);
    }
    m_saveDisabled = false;
}

void QMSharedSettings::resetToUbiquitousStore()
{
    applyFromStore(true);
}

void QMSharedSettings::resetToLocalDefaults()
{
    applyFromStore(false);
}

void QMSharedSettings::saveValueForKey(const QString& storedKey)
{
    publishObjectWillChange();
    if (m_saveDisabled.load() || !isMapped(storedKey))
        return;
    const QVariant value = valueForStoredKey(storedKey);
    // An invalid value removes the key from both stores.
    platform::UserDefaults::standard().setObjectForKey(value, storedKey);
    platform::UbiquitousKeyValueStore::defaultStore().setObjectForKey(value, storedKey);
}

void QMSharedSettings::ubiquitousStoreDidChange(const platform::Notification& notification)
{
    const QStringList changedKeys
        = notification.userInfo.value(platform::UbiquitousKeyValueStoreChangedKeysKey).toStringList();
    std::weak_ptr<QMSharedSettings*> alive = m_lifetime;
    platform::DispatchQueue::main().async([alive, changedKeys] {
        if (auto self = alive.lock())
            (*self)->applyExternalChange(changedKeys);
    });
}

void QMSharedSettings::applyExternalChange(const QStringList& changedKeys)
{
    publishObjectWillChange();
    m_saveDisabled = true;
    for (const QString& key : changedKeys)
        if (isMapped(key))
            setValueForStoredKey(platform::UbiquitousKeyValueStore::defaultStore().objectForKey(key), key);
    m_saveDisabled = false;
}

// MARK: Key-value access

QVariant QMSharedSettings::field(const QString& storedKey) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(storedKey);
}

QVariant QMSharedSettings::valueForStoredKey(const QString& storedKey)
{
    if (storedKey == kPathlogUUID)
        return fromString(pathlogUUID());
    return field(storedKey);
}

void QMSharedSettings::setValueForStoredKey(const QVariant& value, const QString& storedKey)
{
    if (!isMapped(storedKey))
        return;
    {
        std::lock_guard lock(m_mutex);
        if (value.isValid())
            m_values.insert(storedKey, value);
        else
            m_values.remove(storedKey);
    }
    saveValueForKey(storedKey);
}

// MARK: Properties

QString QMSharedSettings::emailAddress() const
{
    return asString(field(kEmailAddress));
}
void QMSharedSettings::setEmailAddress(const QString& value)
{
    setValueForStoredKey(fromString(value), kEmailAddress);
}

QString QMSharedSettings::quillmarkAccountEmailAddress() const
{
    return asString(field(kQuillmarkAccountEmailAddress));
}
void QMSharedSettings::setQuillmarkAccountEmailAddress(const QString& value)
{
    setValueForStoredKey(fromString(value), kQuillmarkAccountEmailAddress);
}

QDateTime QMSharedSettings::lastPromptedForNewsletter() const
{
    return asDate(field(kLastPromptedForNewsletter));
}
void QMSharedSettings::setLastPromptedForNewsletter(const QDateTime& value)
{
    setValueForStoredKey(fromDate(value), kLastPromptedForNewsletter);
}

QDateTime QMSharedSettings::lastPromptedForMacApp() const
{
    return asDate(field(kLastPromptedForMacApp));
}
void QMSharedSettings::setLastPromptedForMacApp(const QDateTime& value)
{
    setValueForStoredKey(fromDate(value), kLastPromptedForMacApp);
}

QDateTime QMSharedSettings::lastRunOnMac() const
{
    return asDate(field(kLastRunOnMac));
}
void QMSharedSettings::setLastRunOnMac(const QDateTime& value)
{
    setValueForStoredKey(fromDate(value), kLastRunOnMac);
}

QDateTime QMSharedSettings::lastRunOnIOS() const
{
    return asDate(field(kLastRunOnIOS));
}

QString QMSharedSettings::distinctID() const
{
    return asString(field(kDistinctID));
}
void QMSharedSettings::setDistinctID(const QString& value)
{
    setValueForStoredKey(fromString(value), kDistinctID);
}

QString QMSharedSettings::pathlogUUID()
{
    const QVariant current = field(kPathlogUUID);
    if (current.isValid())
        return asString(current);
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    setPathlogUUID(created);
    return created;
}

void QMSharedSettings::setPathlogUUID(const QString& value)
{
    setValueForStoredKey(fromString(value), kPathlogUUID);
}

QVariant QMSharedSettings::shouldEnableLocationHistorySyncNumber() const
{
    return field(kShouldEnableLocationHistorySync);
}

void QMSharedSettings::setShouldEnableLocationHistorySyncNumber(const QVariant& value)
{
    setValueForStoredKey(value, kShouldEnableLocationHistorySync);
}

bool QMSharedSettings::shouldEnableLocationHistorySync() const
{
    const QVariant number = shouldEnableLocationHistorySyncNumber();
    switch (number.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return number.toDouble() != 0.0;
    default:
        return false;
    }
}

void QMSharedSettings::setShouldEnableLocationHistorySync(bool value)
{
    setShouldEnableLocationHistorySyncNumber(QVariant(value));
}

QString QMSharedSettings::preferredPromptJournal() const
{
    return asString(field(kPreferredPromptJournal));
}
void QMSharedSettings::setPreferredPromptJournal(const QString& value)
{
    setValueForStoredKey(fromString(value), kPreferredPromptJournal);
}

QString QMSharedSettings::firstiOSVersion() const
{
    return asString(field(kFirstiOSVersion));
}
void QMSharedSettings::setFirstiOSVersion(const QString& value)
{
    setValueForStoredKey(fromString(value), kFirstiOSVersion);
}

QString QMSharedSettings::firstEntryCreated() const
{
    return asString(field(kFirstEntryCreated));
}
void QMSharedSettings::setFirstEntryCreated(const QString& value)
{
    setValueForStoredKey(fromString(value), kFirstEntryCreated);
}

void QMSharedSettings::clearLastRunValues()
{
    setValueForStoredKey(QVariant(), kLastRunOnIOS);
    setLastRunOnMac(QDateTime());
}

// MARK: Description

QString QMSharedSettings::description() const
{
    return descriptionWithLocale(QLocale(), 0);
}

QString QMSharedSettings::descriptionWithLocale(const QLocale&, unsigned indent) const
{
    // The stored fields as they are: describing the object never creates the
    // analytics identifier.
    QList<QPair<QString, QVariant>> properties;
    for (const auto& [storedKey, property] : keyMap())
        properties.append({ property, field(storedKey) });
    properties.append(
        { QStringLiteral("shouldEnableLocationHistorySync"), QVariant(shouldEnableLocationHistorySync()) });

    qsizetype width = 0;
    for (const auto& entry : properties)
        width = std::max(width, entry.first.size());
    const QString indentText(int(indent) * 4, QLatin1Char(' '));
    QString text = indentText + QStringLiteral("{\n");
    for (const auto& [name, value] : properties) {
        const QString valueText = value.isValid() ? QMInterpolationText(value) : QStringLiteral("(null)");
        text += indentText + QLatin1Char('\t') + name.leftJustified(width, QLatin1Char(' ')) + QStringLiteral(" : ")
            + valueText + QLatin1Char('\n');
    }
    text += indentText + QLatin1Char('}');
    return text;
}
