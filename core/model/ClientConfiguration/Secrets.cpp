// Outside-service keys and tokens read from the settings file, empty by default, kept until
// reloaded.
#include "core/model/ClientConfiguration/Secrets.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

namespace {

// Answers each service key from a JSON settings file that is read on first use and then cached. An
// accessor looks up its own name in the cached map and returns an empty string when the name isn't
// there. The first access loads the file outside the lock, and a reload replaces the cached
// settings as a whole. Callers receive copies, so a reload doesn't change values already handed
// out.
const QString kSettingsFileName = QStringLiteral("service-keys.json");

struct Settings {
    // Keyed by the member names as they stand in the file, including names that no accessor asks
    // for.
    std::map<std::string, QString> values;
    QUrl brazeMacBaseURL;
};

Settings readSettings()
{
    Settings settings;
    const QString path = Secrets::settingsFilePath();
    const QMResult<QByteArray> bytes = platform::AtomicFile::read(path);
    if (!bytes) {
        // A missing file is an ordinary setup and stays silent. Either way the empty settings
        // returned here are cached, so a file created later is seen only after reload().
        if (!bytes.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT)))
            QMLogWarn("Unable to read the service keys file %@: %@", path, bytes.error().localizedDescription());
        return settings;
    }
    const nlohmann::json document = nlohmann::json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
    // One test covers two cases: text that isn't JSON parses to a discarded value, which is not an
    // object either.
    if (!document.is_object()) {
        // Never echo the content: it holds secrets.
        QMLogWarn("The service keys file %@ is not a JSON object; every service key is empty.", path);
        return settings;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        // One bad entry, null included, costs only that key; the others are still read. The
        // warning names the key and leaves out its value.
        if (it->is_string())
            settings.values[it.key()] = QString::fromStdString(it->get<std::string>());
        else
            QMLogWarn("The service key %@ is not text and is left empty.", QString::fromStdString(it.key()));
    }
    const auto url = settings.values.find("brazeMacBaseURL");
    if (url != settings.values.end() && !url->second.isEmpty()) {
        settings.brazeMacBaseURL = QUrl(url->second, QUrl::StrictMode);
        // Text such as "example.com" is a valid relative URL without a scheme, so validity alone
        // isn't enough. Such text ends as an empty URL.
        if (!settings.brazeMacBaseURL.isValid() || settings.brazeMacBaseURL.scheme().isEmpty())
            settings.brazeMacBaseURL = QUrl();
    }
    return settings;
}

Threadsafe<std::optional<Settings>>& cache()
{
    static Threadsafe<std::optional<Settings>> box(std::nullopt);
    return box;
}

// Two threads may both find the cache empty and both read the file. The first to take the lock
// stores its result and the other adopts it, so both return the same settings and no file access
// happens under the lock.
Settings settings()
{
    if (std::optional<Settings> loaded = cache().read())
        return *loaded;
    Settings fresh = readSettings();
    cache().access([&fresh](std::optional<Settings>& slot) {
        if (!slot)
            slot = fresh;
        fresh = *slot;
    });
    return fresh;
}

QString value(const char* key)
{
    // The local copy keeps the map alive while the iterator points into it.
    const Settings current = settings();
    const auto it = current.values.find(key);
    return it == current.values.end() ? QString() : it->second;
}

} // namespace

QString Secrets::settingsFilePath()
{
    // Falls back to the user's home directory when there is no container root.
    const QMResult<QString> root = platform::Container::root(true);
    return QDir(root ? *root : QDir::homePath()).filePath(kSettingsFileName);
}

void Secrets::reload()
{
    // The file is read before the lock is taken, so other threads go on using the old settings
    // meanwhile. The result is stored even when the read failed, which empties the keys.
    Settings fresh = readSettings();
    cache().access([&fresh](std::optional<Settings>& slot) { slot = std::move(fresh); });
}

QUrl Secrets::brazeMacBaseURL()
{
    return settings().brazeMacBaseURL;
}

// The member name is turned into text and used as the JSON key, so contentServiceURL() reads
// "contentServiceURL". Renaming an accessor therefore also changes the key the settings file must
// hold.
#define QM_SECRET(member)                                                                                              \
    QString Secrets::member()                                                                                          \
    {                                                                                                                  \
        return value(#member);                                                                                         \
    }
// A new text setting needs a line here and a declaration in the class. The accessor that returns a
// URL is written out above, since the macro produces text accessors.
QM_SECRET(appsFlyerAppID)
QM_SECRET(appsFlyerDevKey)
QM_SECRET(brazeAPIKey)
QM_SECRET(brazeSDKEndpoint)
QM_SECRET(brazeMacAppID)
QM_SECRET(brazeMacAPIKey)
QM_SECRET(gooogleDriveClientID)
QM_SECRET(googleTranscriptAPIKey)
QM_SECRET(speechServiceURL)
QM_SECRET(audioStorageServiceURL)
QM_SECRET(mapBoxLegacyAccessToken)
QM_SECRET(mapBoxAccessToken)
QM_SECRET(mapBoxServiceURL)
QM_SECRET(contentServiceURL)
QM_SECRET(statsUnauthenticatedToken)
QM_SECRET(stripeLiveKey)
QM_SECRET(stripeTestingKey)
QM_SECRET(stripeMerchantID)
QM_SECRET(diagnosticsLoggingEncryptionKey)
QM_SECRET(diagnosticsLoggingAuthenticationToken)
QM_SECRET(feedbackFormAirTableAccessToken)
QM_SECRET(feedbackFormAirTableBaseID)
QM_SECRET(feedbackFormAirTableTableID)
QM_SECRET(cloudKitEncryptionKey)
QM_SECRET(crashReportingDSN)
// Analytics and experiments.
QM_SECRET(analyticsServiceURL)
// Music store links and place search.
QM_SECRET(musicStoreServiceURL)
QM_SECRET(musicStoreAffiliateSiteID)
QM_SECRET(placeSearchServiceURL)

// Encrypted diagnostic-log upload.
QM_SECRET(encryptedLoggingServiceURL)
#undef QM_SECRET
