// The local cloud key-value store: one hidden shared file, with other processes' changes announced.
#include "platform/defaults/UbiquitousKeyValueStore.h"

#include "platform/defaults/DefaultsRegistry.h"
#include "platform/defaults/DefaultsValues.h"
#include "platform/defaults/DomainFile.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

namespace platform {

namespace {
// Hidden, so that no defaults suite can have the same file.
const QString kFileBaseName = QStringLiteral(".ubiquitous-kvs");
} // namespace

// The first call builds the store. C++ initialises a function-local static once even when several
// threads call together, so there is one instance.
UbiquitousKeyValueStore& UbiquitousKeyValueStore::defaultStore()
{
    // Allocated and not deleted, because the sink set in the constructor keeps a raw pointer to
    // the store and may run on the change thread until the process ends.
    static UbiquitousKeyValueStore* store = new UbiquitousKeyValueStore;
    return *store;
}

UbiquitousKeyValueStore::UbiquitousKeyValueStore()
    : m_file(detail::DefaultsRegistry::shared().domainFile(kFileBaseName))
{
    // The sink is in place before the first read below, so a change found after that read already
    // has somewhere to go.
    m_file->setExternalChangeSink([this](const QStringList& keys) {
        NotificationCenter::defaultCenter().post(UbiquitousKeyValueStoreDidChangeExternallyNotification, this,
            { { UbiquitousKeyValueStoreChangedKeysKey, keys },
                { UbiquitousKeyValueStoreChangeReasonKey, int(UbiquitousKeyValueStoreServerChange) } });
    });
    // Load now: what the file holds at start is the baseline, not a change.
    (void)m_file->values();
}

QVariant UbiquitousKeyValueStore::objectForKey(const QString& key) const
{
    // An absent key comes back as nullopt and is turned into an invalid QVariant here.
    return m_file->value(key).value_or(QVariant());
}

void UbiquitousKeyValueStore::setObjectForKey(const QVariant& value, const QString& key)
{
    // Stays nullopt when the value is invalid, which apply() takes as a request to remove the key.
    // A refused value returns before apply(), so the old value is kept.
    std::optional<QVariant> stored;
    if (value.isValid()) {
        stored = defaults_values::normalized(value);
        if (!stored) {
            qWarning("key-value store: refusing to store a value of type %s under %s: not a property-list value",
                value.typeName() ? value.typeName() : "?", qPrintable(key));
            return;
        }
    }
    QMStatus status;
    // The returned key list is dropped on purpose: local changes of this store are not announced.
    // A failed write leaves the change pending in the file object, where synchronize() can retry
    // it.
    m_file->apply({ { key, stored } }, &status);
    if (!status.ok())
        qWarning("key-value store: the change of %s is kept in memory only for now: %s", qPrintable(key),
            qPrintable(status.error().description()));
}

void UbiquitousKeyValueStore::removeObjectForKey(const QString& key)
{
    setObjectForKey(QVariant(), key);
}

QVariantMap UbiquitousKeyValueStore::dictionaryRepresentation() const
{
    return m_file->values();
}

bool UbiquitousKeyValueStore::synchronize()
{
    return m_file->synchronize().ok();
}

} // namespace platform
