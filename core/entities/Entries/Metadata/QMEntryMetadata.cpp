// Entry metadata: the fetcher of place, weather and activity, the waiting
// callbacks, and the user's choices that cancel a fetch in flight.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

// Made on first use and owned by the entry. Do not keep the pointer:
// checkForMetadataFetchingDone() drops the fetcher once nothing is queued.
QMEntryMetadataFetcher* QMEntry::metadataFetcher()
{
    if (!m_metadataFetcher)
        m_metadataFetcher = std::make_shared<QMEntryMetadataFetcher>(this);
    return m_metadataFetcher.get();
}

// The swap empties the member before the old fetcher can be destroyed, so a call back into the
// entry from its destructor finds no fetcher and fetchingIsDone() ignores it.
void QMEntry::didReleaseValues()
{
    // The fetcher's own end cancels what it still has queued.
    std::shared_ptr<QMEntryMetadataFetcher>().swap(m_metadataFetcher);
    m_eventBaseline.reset();
    m_tombstonedUUID = QString();
    m_readableJSON = QString();
    m_featureFlagsBasis.reset();
}

void QMEntry::fetchReverseGeoLocationAndWeatherForLocation(
    QMLocation* location, const QDateTime& date, bool preserveTimeZone)
{
    metadataFetcher()->fetchReverseGeoLocationAndWeatherWithLocation(location, date, preserveTimeZone);
}

void QMEntry::fetchTimezoneForLocation(QMLocation* location)
{
    // Tested first so that a null location does not create a fetcher for nothing.
    if (location)
        metadataFetcher()->fetchTimezoneFromCoordinate(location->coordinate());
}

void QMEntry::fetchTimezoneIfPossible()
{
    if (QMLocation* place = location())
        fetchTimezoneForLocation(place);
}

void QMEntry::fetchReverseGeoLocationForLocation(QMLocation* location)
{
    if (location)
        metadataFetcher()->fetchReverseGeoLocationFromCoordinate(location->coordinate());
}

void QMEntry::fetchUserActivity()
{
    metadataFetcher()->fetchUserActivity();
}

bool QMEntry::isLocationFetchUnderway()
{
    // Reads the member directly, as metadataFetcher() would create a fetcher just to answer the
    // question. The two queries below do the same.
    return m_metadataFetcher && m_metadataFetcher->isLocationOperationUnderway();
}

bool QMEntry::isWeatherFetchUnderway()
{
    return m_metadataFetcher && m_metadataFetcher->isWeatherOperationUnderway();
}

bool QMEntry::isUserActivityFetchUnderway()
{
    return m_metadataFetcher && m_metadataFetcher->isUserActivityOperationUnderway();
}

// The fetches are cancelled before the place is set, so that a late result does not replace the
// user's choice. Clearing the place clears the weather as well, since that belonged to it.
void QMEntry::cancelFetchAndSetLocation(QMLocation* location, bool preservingWallClockTime)
{
    if (m_metadataFetcher && isLocationFetchUnderway()) {
        m_metadataFetcher->cancelReverseGeoLocationOperation();
        m_metadataFetcher->cancelCurrentLocationOperation();
    }
    setLocation(location, preservingWallClockTime);
    if (!location)
        setWeather(nullptr);
}

void QMEntry::cancelFetchAndSetWeather(QMWeather* weather)
{
    // A true answer implies that the fetcher exists, so it needs no null test of its own here or
    // in cancelFetchAndSetUserActivity().
    if (isWeatherFetchUnderway())
        m_metadataFetcher->cancelWeatherOperation();
    setWeather(weather);
}

void QMEntry::cancelFetchAndSetUserActivity(QMUserActivity* userActivity)
{
    if (isUserActivityFetchUnderway())
        m_metadataFetcher->cancelUserActivityOperation();
    setUserActivity(userActivity);
}

// Without a fetcher there is nothing to wait for and the block runs before this returns, so
// callers must be ready for that. An empty block is ignored.
void QMEntry::addFetchingDoneCompletionBlock(std::function<void()> block)
{
    if (!block)
        return;
    if (!m_metadataFetcher) {
        block();
        return;
    }
    if (!m_fetchingDoneBlocks)
        m_fetchingDoneBlocks.emplace();
    m_fetchingDoneBlocks->append(std::move(block));
}

void QMEntry::fetchingIsDone(QMEntryMetadataFetcher* fetcher)
{
    // A late message from a fetcher that has since been replaced must not end the wait for the
    // present one.
    if (fetcher && fetcher == m_metadataFetcher.get())
        checkForMetadataFetchingDone();
}

void QMEntry::checkForMetadataFetchingDone()
{
    if (m_metadataFetcher && m_metadataFetcher->hasQueuedOperations())
        return;
    // Dropped before the blocks run, so a block that starts a fetch gets a new fetcher. If the
    // entry held the last reference, the fetcher is destroyed here, and one that called in through
    // fetchingIsDone() must not touch its members afterwards.
    m_metadataFetcher.reset();
    // A block may start a new fetch; it gets a list of its own.
    const QList<std::function<void()>> blocks = m_fetchingDoneBlocks.value_or(QList<std::function<void()>>());
    m_fetchingDoneBlocks.reset();
    for (const auto& block : blocks)
        block();
}

// The new place must be set first, because the time zone and weather lookups read it back from the
// entry. The lookups are just started here; the save does not wait for them.
void QMEntry::resetLocation(QMLocation* location)
{
    cancelFetchAndSetLocation(location, false);
    if (location)
        fetchTimezoneIfPossible();
    if (!location)
        setWeather(nullptr);
    else
        fetchWeatherIfPossible();
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    const QMStatus saved = context->save();
    if (!saved)
        QMLogError("Error saving while resetting location. Error: %@", saved.error());
}

void QMEntry::updateDateTimeWithAttachment(QMAttachment* attachment)
{
    updateMetdataWithAttachment(attachment);
    fetchUserActivity();
    if (platform::ManagedObjectContext* context = managedObjectContext())
        (void)context->save();
}

void QMEntry::fetchWeatherIfPossible()
{
    QMLocation* place = location();
    // Weather the entry already has is kept, and a running fetch is not doubled, so repeated calls
    // start one lookup at most.
    if (!place || weather() || isWeatherFetchUnderway())
        return;
    metadataFetcher()->fetchWeatherWithCoordinate(place->coordinate(), creationDate());
}

// updateMetdataWithAttachment() is defined with the attachment operations
// (QMEntryAttachmentsMetadata.cpp).
