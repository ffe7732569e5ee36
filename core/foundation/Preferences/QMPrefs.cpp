// The core's "QM" preferences: the shared and testing instances, raw values and the suite they
// open.
#include "core/foundation/Preferences/QMPrefs.h"

#include "core/foundation/Preferences/QMDictionaryDescription.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/SharedObjects.h"

#include <QLocale>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Read without the lock. The pointer owns nothing; installedPrefs() holds the references that keep
// its target alive.
std::atomic<QMPrefs*> g_sharedPrefs { nullptr };
std::mutex g_sharedPrefsMutex;
// Every object ever installed, so that replaced ones stay valid.
std::vector<std::shared_ptr<QMPrefs>>& installedPrefs()
{
    // Allocated once and never freed, so no static destructor can release the preferences while
    // other threads or late exit code still use them. Callers hold g_sharedPrefsMutex.
    static auto* installed = new std::vector<std::shared_ptr<QMPrefs>>;
    return *installed;
}

// The UK imperial system counts as metric here, so a British locale gets Celsius. The answer is
// taken when the defaults are registered; a later locale change shows only after another
// registration.
bool currentLocaleUsesMetricSystem()
{
    // Only the US customary system is not metric for temperatures.
    return QLocale().measurementSystem() != QLocale::ImperialUSSystem;
}

} // namespace

QString QMPrefs::rawValue(DeletedMediaFulfillmentsCheckStatus status)
{
    switch (status) {
    case DeletedMediaFulfillmentsCheckStatus::ready:
        return QStringLiteral("ready");
    case DeletedMediaFulfillmentsCheckStatus::initialFullfillmentsListFetched:
        return QStringLiteral("initialFullfillmentsListFetched");
    case DeletedMediaFulfillmentsCheckStatus::complete:
        return QStringLiteral("complete");
    }
    // Reached only by a value cast from outside the enumerators. The switch has no default label,
    // so a compiler can warn when a new enumerator lacks a case.
    return QStringLiteral("ready");
}

std::optional<QMPrefs::DeletedMediaFulfillmentsCheckStatus> QMPrefs::deletedMediaFulfillmentsCheckStatusFromRawValue(
    const QString& rawValue)
{
    // Compares against rawValue() so the texts live in one place. A new status must also join this
    // list, or its stored text reads back as nothing.
    for (auto status : { DeletedMediaFulfillmentsCheckStatus::ready,
             DeletedMediaFulfillmentsCheckStatus::initialFullfillmentsListFetched,
             DeletedMediaFulfillmentsCheckStatus::complete })
        if (QMPrefs::rawValue(status) == rawValue)
            return status;
    return std::nullopt;
}

QMPrefs* QMPrefs::sharedPrefs()
{
    return g_sharedPrefs.load();
}

void QMPrefs::setSharedPrefs(std::shared_ptr<QMPrefs> prefs)
{
    std::lock_guard lock(g_sharedPrefsMutex);
    // A null argument uninstalls the current object but adds no entry, so back() in shared() is
    // never null.
    if (prefs)
        installedPrefs().push_back(prefs);
    // Stored after the push, so a pointer that readers can see already has its owner in the list.
    g_sharedPrefs.store(prefs.get());
}

QMPrefs& QMPrefs::shared()
{
    if (QMPrefs* installed = sharedPrefs())
        return *installed;
    if (platform::Composition::processCompositionEnded()) {
        // Work still running while the process ends keeps what it writes.
        std::lock_guard lock(g_sharedPrefsMutex);
        if (!installedPrefs().empty())
            return *installedPrefs().back();
    }
    platform::sharedObjectMissing("QMPrefs::shared()");
    // Never initialised, so it has no store: reads are empty, writes dropped.
    static auto* inert = new std::shared_ptr<QMPrefs>(new QMPrefs(CreationKey {}));
    return **inert;
}

QMResult<std::shared_ptr<QMPrefs>> QMPrefs::createForTesting()
{
    auto prefs = createWithSuiteName<QMPrefs>(std::nullopt, QStringLiteral("QM"));
    if (!prefs.ok())
        return prefs;
    // With no suite name this empties the whole standard domain, not just the "QM" keys. The
    // defaults are then registered again on the clean store.
    prefs.value()->deleteStoredValues();
    prefs.value()->core_configureDefaults();
    return prefs;
}

QMStatus QMPrefs::initWithSuiteName(const std::optional<QString>& suiteName, const std::optional<QString>& aNamespace)
{
    // The base must run first: it opens the store, and registering defaults without one does
    // nothing.
    QMStatus status = QMPrefsAbstract::initWithSuiteName(suiteName, aNamespace);
    if (!status.ok())
        return status;
    core_configureDefaults();
    return {};
}

void QMPrefs::core_configureDefaults()
{
    // A missing resource is only logged, so the three values below are registered either way.
    loadDefaultsWithBundle(QMCoreBundle::bundle(), QStringLiteral("QMCorePrefs-Defaults"));
    // Registered after the resource, so these win over it.
    registerDefaultsWithDictionary(QVariantMap {
        { QStringLiteral("shouldShowFahrenheit"), !currentLocaleUsesMetricSystem() },
        { QStringLiteral("reportUsageMetrics"), false },
        { QStringLiteral("maximumInMemoryReplyBytes"), defaultMaximumInMemoryReplyBytes },
    });
}

QUrl QMPrefs::serverURL() const
{
    const QString stored = serverURLString();
    if (!stored.isNull()) {
        // Must come before the parse: a bare domain is also a valid relative URL, with a path and
        // no host, and would be returned as it stands.
        if (stored == QMWebBaseURLs::legacyServerDomain())
            return QMWebBaseURLs::productionURL();
        const QUrl url(stored, QUrl::StrictMode);
        if (!stored.isEmpty() && url.isValid())
            return url;
    }
    return QMWebBaseURLs::productionURL();
}

void QMPrefs::setServerURL(const QUrl& url)
{
    // The null string clears the setting. Full encoding yields text that the strict parse in
    // serverURL() accepts.
    setServerURLString(url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded));
}

QMPrefs::DeletedMediaFulfillmentsCheckStatus QMPrefs::deletedMediaFulfillmentsCheckStatus() const
{
    return deletedMediaFulfillmentsCheckStatusFromRawValue(_deletedMediaFulfillmentsCheckStatus())
        .value_or(DeletedMediaFulfillmentsCheckStatus::ready);
}

void QMPrefs::setDeletedMediaFulfillmentsCheckStatus(DeletedMediaFulfillmentsCheckStatus status)
{
    set_deletedMediaFulfillmentsCheckStatus(rawValue(status));
}

QString QMPrefs::descriptionRedactingKeys(const QStringList& propertyNames) const
{
    QStringList redacted;
    // storedValues() is keyed by raw key, so names are translated first: linkPreviewServiceToken
    // becomes QMLinkPreviewServiceToken.
    for (const QString& name : propertyNames)
        redacted.append(rawDefaultsKeyForKey(name));
    return QMDescriptionRedactingKeys(storedValues(), redacted);
}
