// The client configuration document: its path, loading and saving the current copy, feature
// switches and action request dates.
#include "core/model/ClientConfiguration/QMClientConfiguration.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Files/TemporaryFiles.h"

#include <QDir>

#include <cerrno>

using platform::DispatchQueue;

namespace {

// Keeps the client configuration in two places, a JSON file and an in-memory copy, and answers
// feature and action request queries from a decoded value. A load goes from the copy to the serial
// queue, where the file is read and decoded, and the result is then stored in the copy. A save
// checks the bytes by decoding them, writes them on the same queue and empties the copy, so the
// next load sees the new file. The hash functions at the end follow the same fields as the
// defaulted equality.
const QString kDocumentFileName = QStringLiteral("client_config.json");

// Built on first use as a function-local static, which C++ initialises once even when several
// threads arrive together.
const DispatchQueue& configurationQueue()
{
    static const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("com.quillmark.clientConfig"));
    return queue;
}

Threadsafe<std::optional<QMClientConfiguration>>& loadedCopy()
{
    static Threadsafe<std::optional<QMClientConfiguration>> box(std::nullopt);
    return box;
}

// The pointer refers into the caller's list and is valid only as long as that list is unchanged.
// An absent list and an unmatched id both give null, and with duplicate ids the earliest item is
// returned.
template <typename Item> const Item* firstItem(const std::optional<std::vector<Item>>& list, const QString& id)
{
    if (!list)
        return nullptr;
    for (const Item& item : *list) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

QString QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature feature)
{
    switch (feature) {
    case QMClientConfigurationFeature::createSharedJournal:
        return QStringLiteral("create_shared_journal");
    case QMClientConfigurationFeature::faultlineProfiling:
        return QStringLiteral("faultline_profiling");
    }
    // Reached only for a value outside the enumerators, for example one made by a cast.
    return {};
}

std::optional<QMClientConfigurationFeature> QMClientConfigurationFeatureFromIdentifier(const QString& identifier)
{
    // The inverse is found by trying each listed feature, so a new enumerator must be added here
    // as well as to the switch above.
    for (QMClientConfigurationFeature feature :
        { QMClientConfigurationFeature::createSharedJournal, QMClientConfigurationFeature::faultlineProfiling }) {
        if (QMClientConfigurationFeatureIdentifier(feature) == identifier)
            return feature;
    }
    return std::nullopt;
}

QString QMClientConfiguration::documentPath()
{
    const QMResult<QString> support = platform::Container::processDirectory(
        platform::UserDefaults::standardDomainName(), platform::ProcessDirectory::ApplicationSupport, true);
    if (support)
        return QDir(*support).filePath(kDocumentFileName);
    // Second choice when the support directory can't be had; if this fails too, Qt's temporary
    // path is used.
    const QMResult<QString> temporary = platform::TemporaryFiles::root();
    return QDir(temporary ? *temporary : QDir::tempPath()).filePath(kDocumentFileName);
}

std::optional<QMClientConfiguration> QMClientConfiguration::current()
{
    // A filled copy is returned without touching the queue or the file.
    if (std::optional<QMClientConfiguration> copy = loadedCopy().read())
        return copy;

    // Reading on the queue keeps a load from overlapping a save in this process. Read and decoding
    // errors leave through the same result.
    const QMResult<QMClientConfiguration> loaded = configurationQueue().sync([]() -> QMResult<QMClientConfiguration> {
        const QMResult<QByteArray> bytes = platform::AtomicFile::read(documentPath());
        if (!bytes)
            return bytes.error();
        return decode(*bytes);
    });
    if (!loaded) {
        // ENOENT is the normal state before a first save, so it isn't logged.
        if (!loaded.error().is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOENT)))
            QMLogWarn("Unable to read client configuration: %@", loaded.error().description());
        return std::nullopt;
    }
    loadedCopy().access([&loaded](std::optional<QMClientConfiguration>& copy) { copy = *loaded; });
    return *loaded;
}

QMStatus QMClientConfiguration::save(const QByteArray& json)
{
    const QMStatus status = configurationQueue().sync([&json]() -> QMStatus {
        // The decoded value serves only as a check. The original bytes are written, so keys this
        // code ignores survive in the file.
        const QMResult<QMClientConfiguration> decoded = decode(json);
        if (!decoded)
            return decoded.error();
        return platform::AtomicFile::write(documentPath(), json, 0600);
    });
    // After a failed save the file's old content still matches the copy, so the copy is kept.
    if (status)
        discardLoadedCopy();
    return status;
}

void QMClientConfiguration::discardLoadedCopy()
{
    loadedCopy().access([](std::optional<QMClientConfiguration>& copy) { copy.reset(); });
}

bool QMClientConfiguration::isFeatureEnabled(const QString& identifier) const
{
    return isFeatureEnabled(identifier, *QMClock::system());
}

bool QMClientConfiguration::isFeatureEnabled(const QString& identifier, const QMClock& clock) const
{
    return isFeatureEnabled(identifier, clock.now());
}

bool QMClientConfiguration::isFeatureEnabled(const QString& identifier, const QDateTime& now) const
{
    const DateItem* item = firstItem(features, identifier);
    // The first item with the id decides alone: if it has no date the feature is off, even when a
    // later duplicate is dated. At the exact activation instant the feature is still off.
    return item && item->date && *item->date < now;
}

std::optional<QDateTime> QMClientConfiguration::actionRequestDate(const QString& identifier) const
{
    const DateItem* item = firstItem(actionRequests, identifier);
    return item ? item->date : std::nullopt;
}

size_t qHash(const QMClientConfiguration::BooleanItem& item, size_t seed) noexcept
{
    return qHashMulti(seed, item.id, item.enabled);
}

size_t qHash(const QMClientConfiguration::DateItem& item, size_t seed) noexcept
{
    // The presence flag keeps a missing date apart from a date at the epoch, which also
    // contributes 0. Hashing milliseconds gives equal instants in different time zones equal
    // hashes, as QDateTime's equality requires.
    return qHashMulti(seed, item.id, item.date.has_value(), item.date ? item.date->toMSecsSinceEpoch() : 0);
}

namespace {
// The leading true or false separates an empty list from an absent one, which compare unequal.
// Each item's hash seeds the next, so order counts.
template <typename Item> size_t hashList(const std::optional<std::vector<Item>>& list, size_t seed)
{
    if (!list)
        return qHash(false, seed);
    size_t hash = qHash(true, seed);
    for (const Item& item : *list)
        hash = qHash(item, hash);
    return hash;
}
} // namespace

size_t qHash(const QMClientConfiguration& configuration, size_t seed) noexcept
{
    size_t hash = hashList(configuration.stats, seed);
    hash = hashList(configuration.actionRequests, hash);
    hash = hashList(configuration.debugSettings, hash);
    return hashList(configuration.features, hash);
}
