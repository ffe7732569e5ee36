// GLib's headers name struct members "signals", which Qt defines as a
// keyword: they come first, and this file is built on its own (no unity).
#include "platform/keychain/KeychainSecretLibrary.h"

#include "platform/keychain/KeychainSecretService.h"

#include <algorithm>

namespace platform {

namespace {

// Its codes are the secret service library's own error numbers.
enum SecretServiceErrorCode : int {};
const QMErrorDomainOf<SecretServiceErrorCode> kSecretServiceErrorDomain = QStringLiteral("platform.SecretService");

// Only reached once connect() has loaded the library.
const KeychainSecretLibrary& secretLibrary()
{
    return *KeychainSecretLibrary::shared();
}

const SecretSchema* itemSchema()
{
    static const SecretSchema schema{
        .name = "com.fernwright.quillmark.Item",
        .flags = SECRET_SCHEMA_NONE,
        .attributes = {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"access-group", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"synchronizable", SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
            {"legacy", SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
            {"accessibility", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"label", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"comment", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        .reserved = 0,
        .reserved1 = nullptr,
        .reserved2 = nullptr,
        .reserved3 = nullptr,
        .reserved4 = nullptr,
        .reserved5 = nullptr,
        .reserved6 = nullptr,
        .reserved7 = nullptr,
    };
    return &schema;
}

template <typename T> struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            secretLibrary().g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct HashDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashDeleter>;

struct SecretValueDeleter {
    void operator()(SecretValue* value) const { secretLibrary().secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueDeleter>;

QMError serviceUnavailable(const QString& why, int code = 0)
{
    return keychainError(KeychainErrorUnavailable,
        QMError(kSecretServiceErrorDomain, SecretServiceErrorCode(code),
            QVariantMap { { QMLocalizedDescriptionKey, why } }));
}

// Takes ownership of `error` (may be null).
QMError serviceUnavailable(GError* error, const QString& fallback)
{
    if (!error)
        return serviceUnavailable(fallback);
    const QMError result = serviceUnavailable(QString::fromUtf8(error->message), error->code);
    g_error_free(error);
    return result;
}

const char* flagText(bool flag)
{
    return flag ? "true" : "false";
}

Attributes newAttributes()
{
    return Attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
}

void put(GHashTable* table, const char* key, const QString& value)
{
    g_hash_table_insert(table, g_strdup(key), g_strdup(value.toUtf8().constData()));
}

void put(GHashTable* table, const char* key, const char* value)
{
    g_hash_table_insert(table, g_strdup(key), g_strdup(value));
}

Attributes attributesOf(const KeychainItem& item)
{
    Attributes table = newAttributes();
    put(table.get(), "service", item.service);
    put(table.get(), "account", item.account);
    put(table.get(), "access-group", item.accessGroup);
    put(table.get(), "synchronizable", flagText(item.synchronizable));
    put(table.get(), "legacy", flagText(item.legacy));
    put(table.get(), "accessibility", keychainAccessibilityName(item.accessibility));
    put(table.get(), "label", item.label);
    put(table.get(), "comment", item.comment);
    return table;
}

Attributes attributesOf(const KeychainQuery& query)
{
    Attributes table = newAttributes();
    if (query.service)
        put(table.get(), "service", *query.service);
    if (query.account)
        put(table.get(), "account", *query.account);
    if (query.accessGroup)
        put(table.get(), "access-group", *query.accessGroup);
    if (query.synchronizable != KeychainSynchronizable::Any)
        put(table.get(), "synchronizable", flagText(query.synchronizable == KeychainSynchronizable::Yes));
    if (query.legacy)
        put(table.get(), "legacy", flagText(*query.legacy));
    return table;
}

QString text(GHashTable* table, const char* key)
{
    return QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(table, key)));
}

// The number at the end of an item's object path: items of one collection
// are numbered in the order they were made.
qulonglong pathNumber(SecretItem* item)
{
    const QString path
        = QString::fromUtf8(secretLibrary().g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy*>(item)));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toULongLong();
}

// One of our items as the Secret Service holds it.
struct StoredItem {
    GObjectPtr<SecretItem> handle;
    KeychainItem item;
    qulonglong order = 0;
};

std::optional<KeychainItem> decode(SecretItem* handle)
{
    const Attributes attributes(secretLibrary().secret_item_get_attributes(handle));
    const SecretValuePtr value(secretLibrary().secret_item_get_secret(handle));
    if (!attributes || !value)
        return std::nullopt;
    const std::optional<KeychainAccessibility> accessibility
        = keychainAccessibilityFromName(text(attributes.get(), "accessibility"));
    if (!accessibility)
        return std::nullopt;
    KeychainItem item;
    item.service = text(attributes.get(), "service");
    item.account = text(attributes.get(), "account");
    item.accessGroup = text(attributes.get(), "access-group");
    item.synchronizable = text(attributes.get(), "synchronizable") == QLatin1String("true");
    item.legacy = text(attributes.get(), "legacy") == QLatin1String("true");
    item.accessibility = *accessibility;
    item.label = text(attributes.get(), "label");
    item.comment = text(attributes.get(), "comment");
    gsize length = 0;
    const gchar* bytes = secretLibrary().secret_value_get(value.get(), &length);
    item.data = QByteArray(bytes, qsizetype(length));
    item.creationDate = QDateTime::fromSecsSinceEpoch(qint64(secretLibrary().secret_item_get_created(handle)), Qt::UTC);
    item.modificationDate
        = QDateTime::fromSecsSinceEpoch(qint64(secretLibrary().secret_item_get_modified(handle)), Qt::UTC);
    return item;
}

SecretValuePtr secretOf(const QByteArray& data)
{
    return SecretValuePtr(
        secretLibrary().secret_value_new(data.constData(), gssize(data.size()), "application/octet-stream"));
}

QString displayLabel(const KeychainItem& item)
{
    return item.label.isEmpty() ? item.service : item.label;
}

} // namespace

struct KeychainSecretService::Connection {
    GObjectPtr<SecretService> service;

    // The default collection, unlocked; unavailable when missing or locked
    // (a background service never prompts).
    QMResult<GObjectPtr<SecretCollection>> collection() const
    {
        GError* error = nullptr;
        GObjectPtr<SecretCollection> collection(secretLibrary().secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
        if (!collection)
            return serviceUnavailable(error, QStringLiteral("The keyring has no default collection."));
        if (secretLibrary().secret_collection_get_locked(collection.get()))
            return serviceUnavailable(QStringLiteral("The keyring is locked."));
        return collection;
    }

    // Our items matching `query`, in the order they were made; an empty list
    // when none matches.
    QMResult<std::vector<StoredItem>> search(const KeychainQuery& query) const
    {
        if (QMResult<GObjectPtr<SecretCollection>> unlocked = collection(); !unlocked)
            return unlocked.error();
        const Attributes attributes = attributesOf(query);
        GError* error = nullptr;
        GList* found = secretLibrary().secret_service_search_sync(service.get(), itemSchema(), attributes.get(),
            SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
        if (error) {
            g_list_free_full(found, secretLibrary().g_object_unref);
            return serviceUnavailable(error, {});
        }
        std::vector<StoredItem> items;
        bool unreadable = false;
        for (GList* node = found; node; node = node->next) {
            auto* handle = static_cast<SecretItem*>(node->data);
            std::optional<KeychainItem> item
                = secretLibrary().secret_item_get_locked(handle) ? std::nullopt : decode(handle);
            if (!item) {
                unreadable = true;
                continue;
            }
            items.push_back({ GObjectPtr<SecretItem>(static_cast<SecretItem*>((secretLibrary().g_object_ref)(handle))),
                std::move(*item), pathNumber(handle) });
        }
        g_list_free_full(found, secretLibrary().g_object_unref);
        if (unreadable)
            return serviceUnavailable(QStringLiteral("A keyring item could not be read."));
        std::stable_sort(items.begin(), items.end(), [](const StoredItem& a, const StoredItem& b) {
            return std::pair(a.item.creationDate, a.order) < std::pair(b.item.creationDate, b.order);
        });
        return items;
    }

    QMStatus create(const KeychainItem& item) const
    {
        QMResult<GObjectPtr<SecretCollection>> target = collection();
        if (!target)
            return target.error();
        const Attributes attributes = attributesOf(item);
        const SecretValuePtr secret = secretOf(item.data);
        GError* error = nullptr;
        GObjectPtr<SecretItem> created(
            secretLibrary().secret_item_create_sync(target->get(), itemSchema(), attributes.get(),
                displayLabel(item).toUtf8().constData(), secret.get(), SECRET_ITEM_CREATE_NONE, nullptr, &error));
        if (!created)
            return serviceUnavailable(error, QStringLiteral("The keyring item could not be made."));
        return {};
    }

    // Gives the stored item every attribute and the data of `item`.
    static QMStatus rewrite(SecretItem* handle, const KeychainItem& item, bool dataChanged)
    {
        GError* error = nullptr;
        const Attributes attributes = attributesOf(item);
        if (!secretLibrary().secret_item_set_attributes_sync(handle, itemSchema(), attributes.get(), nullptr, &error))
            return serviceUnavailable(error, {});
        if (!secretLibrary().secret_item_set_label_sync(
                handle, displayLabel(item).toUtf8().constData(), nullptr, &error))
            return serviceUnavailable(error, {});
        if (dataChanged) {
            const SecretValuePtr secret = secretOf(item.data);
            if (!secretLibrary().secret_item_set_secret_sync(handle, secret.get(), nullptr, &error))
                return serviceUnavailable(error, {});
        }
        return {};
    }

    static QMStatus erase(SecretItem* handle)
    {
        GError* error = nullptr;
        if (!secretLibrary().secret_item_delete_sync(handle, nullptr, &error))
            return serviceUnavailable(error, {});
        return {};
    }
};

QMResult<std::unique_ptr<KeychainSecretService>> KeychainSecretService::connect()
{
    QString missing;
    if (!KeychainSecretLibrary::shared(&missing))
        return serviceUnavailable(missing);
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(secretLibrary().g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus)
        return serviceUnavailable(error, QStringLiteral("There is no session bus."));
    // Asked without activation: starting a keyring here could prompt the
    // user from a background process.
    GVariant* reply
        = secretLibrary().g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (!reply)
        return serviceUnavailable(error, {});
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    if (!owned)
        return serviceUnavailable(QStringLiteral("No Secret Service runs in this session."));

    auto connection = std::make_unique<Connection>();
    // A connection of our own rather than the process-wide one, so a
    // keyring that restarted is met with a fresh session.
    connection->service.reset(secretLibrary().secret_service_open_sync(
        secretLibrary().secret_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!connection->service)
        return serviceUnavailable(error, QStringLiteral("The Secret Service did not answer."));
    GObjectPtr<SecretCollection> collection(secretLibrary().secret_collection_for_alias_sync(
        connection->service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    if (!collection)
        return serviceUnavailable(error, QStringLiteral("The keyring has no default collection."));
    return std::unique_ptr<KeychainSecretService>(new KeychainSecretService(std::move(connection)));
}

KeychainSecretService::KeychainSecretService(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

KeychainSecretService::~KeychainSecretService() = default;

QMStatus KeychainSecretService::add(const KeychainItem& item)
{
    if (item.service.isEmpty())
        return keychainError(KeychainErrorParameter);
    const std::lock_guard guard(m_mutex);
    QMResult<std::vector<StoredItem>> existing = m_connection->search(keychainIdentityQuery(item));
    if (!existing)
        return existing.error();
    if (!existing->empty())
        return keychainError(KeychainErrorDuplicateItem);
    return m_connection->create(item);
}

QMResult<std::vector<KeychainItem>> KeychainSecretService::findAll(const KeychainQuery& query) const
{
    const std::lock_guard guard(m_mutex);
    QMResult<std::vector<StoredItem>> found = m_connection->search(query);
    if (!found)
        return found.error();
    if (found->empty())
        return keychainError(KeychainErrorItemNotFound);
    std::vector<KeychainItem> items;
    for (StoredItem& stored : *found)
        items.push_back(std::move(stored.item));
    return items;
}

QMStatus KeychainSecretService::update(const KeychainQuery& query, const KeychainItemChanges& changes)
{
    const std::lock_guard guard(m_mutex);
    QMResult<std::vector<StoredItem>> all = m_connection->search({});
    if (!all)
        return all.error();
    std::vector<KeychainItem> result;
    std::vector<std::size_t> matched;
    for (std::size_t i = 0; i < all->size(); ++i) {
        KeychainItem item = (*all)[i].item;
        if (query.matches(item)) {
            applyKeychainChanges(item, changes);
            matched.push_back(i);
        }
        result.push_back(std::move(item));
    }
    if (matched.empty())
        return keychainError(KeychainErrorItemNotFound);
    if (hasDuplicateKeychainIdentities(result))
        return keychainError(KeychainErrorDuplicateItem);
    for (const std::size_t i : matched) {
        if (QMStatus done = Connection::rewrite((*all)[i].handle.get(), result[i], changes.data.has_value()); !done)
            return done;
    }
    return {};
}

QMStatus KeychainSecretService::remove(const KeychainQuery& query)
{
    const std::lock_guard guard(m_mutex);
    QMResult<std::vector<StoredItem>> found = m_connection->search(query);
    if (!found)
        return found.error();
    if (found->empty())
        return keychainError(KeychainErrorItemNotFound);
    for (const StoredItem& stored : *found) {
        if (QMStatus erased = Connection::erase(stored.handle.get()); !erased)
            return erased;
    }
    return {};
}

QMStatus KeychainSecretService::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    if (item.service.isEmpty())
        return keychainError(KeychainErrorParameter);
    const std::lock_guard guard(m_mutex);
    QMResult<std::vector<StoredItem>> replaced = m_connection->search(existing);
    if (!replaced)
        return replaced.error();
    QMResult<std::vector<StoredItem>> sameIdentity = m_connection->search(keychainIdentityQuery(item));
    if (!sameIdentity)
        return sameIdentity.error();

    // The item of the new identity, when `existing` selects it, is rewritten
    // in place: a failure then leaves its old data rather than nothing.
    SecretItem* kept = nullptr;
    if (!sameIdentity->empty()) {
        const auto selected = std::find_if(replaced->begin(), replaced->end(),
            [&](const StoredItem& stored) { return sameKeychainIdentity(stored.item, item); });
        if (selected == replaced->end())
            return keychainError(KeychainErrorDuplicateItem);
        kept = selected->handle.get();
        if (QMStatus rewritten = Connection::rewrite(kept, item, true); !rewritten)
            return rewritten;
    } else if (QMStatus created = m_connection->create(item); !created) {
        return created;
    }
    for (const StoredItem& stored : *replaced) {
        if (stored.handle.get() == kept)
            continue;
        if (QMStatus erased = Connection::erase(stored.handle.get()); !erased)
            return erased;
    }
    return {};
}

} // namespace platform
