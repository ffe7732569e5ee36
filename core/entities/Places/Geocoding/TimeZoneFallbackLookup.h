#pragma once
// The coordinate-to-zone tables behind TimeZoneFallback: the lookup script
// "tz-lookup/tz.js" of the core's resources (installed at set-up time from the
// npm package @photostructure/tz-lookup), run in a script context of its
// own. The script and its tables are loaded on first use; a lookup whose
// script is missing or does not load answers none, and the load failure is
// logged once per lookup object.
//
// Thread-safe: lookups are serialized.

#include "qmcoreentities_export.h"
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Bundle;
}

class MarkdownScriptContext;

class QMCOREENTITIES_TESTING_EXPORT TimeZoneFallbackLookup {
public:
    // A lookup over the script of `bundle` (kept by reference).
    explicit TimeZoneFallbackLookup(const platform::Bundle& bundle);
    ~TimeZoneFallbackLookup();
    TimeZoneFallbackLookup(const TimeZoneFallbackLookup&) = delete;
    TimeZoneFallbackLookup& operator=(const TimeZoneFallbackLookup&) = delete;

    // The one over the core's own resources, made on first use.
    static TimeZoneFallbackLookup& shared();

    // The zone name the tables give for a valid coordinate ("Europe/Paris",
    // or "Etc/GMT+5" over open sea); none when the script is unavailable or
    // gives no name.
    std::optional<QString> zoneNameAt(double latitude, double longitude);

    // Whether the script loaded (loading it when it has not been tried yet).
    bool isAvailable();

private:
    bool loadLocked();

    const platform::Bundle& m_bundle;
    std::mutex m_mutex;
    bool m_loadTried = false;
    std::unique_ptr<MarkdownScriptContext> m_context;
};
