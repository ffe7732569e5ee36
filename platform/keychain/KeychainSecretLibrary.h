#pragma once
// The Secret Service's client functions, with the GObject and GIO calls made
// on its objects, taken from its library the first time a keyring is asked
// for: the library brings GIO and a dozen system libraries with it, and most
// processes (the command-line tool among them) never touch the keyring.

// GLib's headers name struct members "signals", which Qt defines as a
// keyword: they come before any Qt header.
#include <libsecret/secret.h>

#include <QString>

#define PLATFORM_KEYCHAIN_SECRET_FUNCTIONS(X)                                                                          \
    X(secret_service_open_sync)                                                                                        \
    X(secret_service_search_sync)                                                                                      \
    X(secret_service_get_type)                                                                                         \
    X(secret_collection_for_alias_sync)                                                                                \
    X(secret_collection_get_locked)                                                                                    \
    X(secret_item_create_sync)                                                                                         \
    X(secret_item_delete_sync)                                                                                         \
    X(secret_item_get_attributes)                                                                                      \
    X(secret_item_get_created)                                                                                         \
    X(secret_item_get_locked)                                                                                          \
    X(secret_item_get_modified)                                                                                        \
    X(secret_item_get_secret)                                                                                          \
    X(secret_item_set_attributes_sync)                                                                                 \
    X(secret_item_set_label_sync)                                                                                      \
    X(secret_item_set_secret_sync)                                                                                     \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)                                                                                              \
    X(g_object_ref)                                                                                                    \
    X(g_object_unref)                                                                                                  \
    X(g_bus_get_sync)                                                                                                  \
    X(g_dbus_connection_call_sync)                                                                                     \
    X(g_dbus_proxy_get_object_path)

namespace platform {

struct KeychainSecretLibrary {
#define PLATFORM_KEYCHAIN_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    PLATFORM_KEYCHAIN_SECRET_FUNCTIONS(PLATFORM_KEYCHAIN_SECRET_MEMBER)
#undef PLATFORM_KEYCHAIN_SECRET_MEMBER

    // The functions, loaded once per process; null when the library or one
    // of its functions is missing (`why` then says which), and the keyring
    // counts as unavailable.
    static const KeychainSecretLibrary* shared(QString* why = nullptr);
};

} // namespace platform
