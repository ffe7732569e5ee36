// The CSV record into store objects: the entry with its weather, location
// and activity, and the attachments its digests name.

#include "core/services/Import/QMCSVEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "core/entities/ModelExtensions/QMEntryInsertionDate.h"
#include "core/services/Import/QMCSVError.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Text/QMTextPrefix.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUuid>

namespace {

// Whether `file` is a regular file (not a link) whose bytes have `digest`.
bool fileHasDigest(const QString& path, const QString& digest)
{
    const QFileInfo info(path);
    // isFile() follows links, so a link to a regular file would pass it. The separate link test
    // refuses such a name even when the bytes behind it would match the digest.
    if (info.isSymLink() || !info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QMResult<QString> actual = qm_MD5(file);
    // Letter case is ignored for the digest of the bytes only; makeAttachments() has already
    // matched the file's name to the digest exactly. A digest that cannot be computed counts as a
    // mismatch.
    return actual && actual->compare(digest, Qt::CaseInsensitive) == 0;
}

} // namespace

// Once the date and the context are there, nothing below reports a failure. An absent column
// either leaves what insertion made (duration, editing time) or writes a plain default: not
// starred, a null modified date, an empty creation device.
QMResult<QMEntry*> QMCSVEntry::makeEntry(QMJournal* journal, const QMVisitDateLookup* visits) const
{
    const std::optional<QDateTime> creation = dateValue(date);
    if (!creation)
        return QMCSVErrorMake(QMCSVError::entryMissingDate);
    platform::ManagedObjectContext* context = journal ? journal->managedObjectContext() : nullptr;
    if (!context)
        return QMCSVErrorMake(QMCSVError::noJournalContext);

    // The identifier wins over the zone the location gave; an unknown one
    // leaves the entry in the system's zone, as a new entry takes.
    const std::optional<QString> zoneIdentifier = textValue(timeZoneIdentifier);
    // A default QTimeZone is invalid, and so is one built from an unknown identifier, so insertion
    // gets an invalid zone in both cases. "Europe/Paris" gives a valid zone, "Nowhere/Else" an
    // invalid one. The two are told apart further down by zoneIdentifier itself.
    const QTimeZone zone = zoneIdentifier ? QTimeZone(zoneIdentifier->toUtf8()) : QTimeZone();

    QMEntry* entry = nullptr;
    if (visits) {
        // Given at insertion, the zone spares working out the day fields
        // again for it.
        entry = QMEntryInsertCreatedAt(context, *creation, visits->visitAtDate(*creation), journal, zone);
    } else {
        entry = QMEntry::insertInManagedObjectContext(context);
        entry->setCreationDate(*creation);
    }
    // An absent text appends nothing at all. The prepared body can only belong to this same text,
    // since setValue() drops it whenever the text column changes; without prepareBody() it is
    // empty and only the text is handed over.
    if (const std::optional<QString> body = textValue(text))
        QMEntryBodyUpdates::appendText(*entry, *body, m_preparedBody);
    entry->setJournal(journal);
    // Each of the three makers returns null when its columns hold too little, so the entry is left
    // without the object instead of linking an empty one.
    if (QMWeather* weather = makeWeather(*context))
        entry->setWeather(weather);
    if (QMLocation* location = makeLocation(*context))
        entry->setLocation(location);
    if (QMUserActivity* activity = makeUserActivity(*context))
        entry->setUserActivity(activity);
    if (const std::optional<qint64> seconds = integerValue(duration))
        entry->setDuration(*seconds);
    entry->setStarred(boolValue(starred).value_or(false));
    // A new entry is unpinned already: setting it again would derive its
    // dates once more.
    const bool pinned = boolValue(isPinned).value_or(false);
    if (pinned != entry->isPinnedValue() || !entry->isPinned())
        entry->setIsPinned(pinned);
    if (const std::optional<double> editing = doubleValue(editingTime))
        entry->setEditingTime(*editing);
    entry->setModifiedDate(dateValue(modifiedDate).value_or(QDateTime()));
    entry->setCreationDevice(textValue(creationDevice).value_or(QString()));
    // This step has to stay after setLocation(), or the location's zone could replace the one the
    // record names. Without an identifier the zone is left as insertion and location set it.
    if (zoneIdentifier) {
        const QTimeZone wanted = zone.isValid() ? zone : QMEntry::InsertionBatch::systemTimeZone();
        // When insertion already took the wanted zone, nothing is written. The path without
        // `visits` inserts without a zone, so there this is where the record's zone arrives.
        if (!(entry->timeZone() == wanted))
            entry->setTimeZone(wanted);
    }
    // Its content is complete: its flags are set while its insertion is
    // pending, and its save does not work them out again.
    entry->updateFeatureFlags();
    return entry;
}

// A text of exactly `units` units is not cut. With `units` 5, a text of 5 stays as it is and gives
// false; one of 6 is replaced by its prefix and gives true. An absent text gives false too.
bool QMCSVEntry::cutText(qsizetype units)
{
    const std::optional<QString> body = textValue(text);
    if (!body || body->size() <= units)
        return false;
    // Going through setValue() also drops a body prepared from the longer text. Cut first and
    // prepare afterwards, as importRows() does; in the other order the prepared body is lost.
    setValue(text, QMTextPrefixOfUnits(*body, units));
    return true;
}

void QMCSVEntry::prepareBody()
{
    const std::optional<QString> body = textValue(text);
    m_preparedBody = body ? QMEntryBodyUpdates::plainBody(*body) : std::nullopt;
}

// One value in any weather column is enough for an object: a row with just moonPhase 0.5 gets one,
// its texts empty. The loop relies on the weather columns standing together in the enum, from
// conditionsDescription to windSpeedKPH; a column placed outside that range would not count here.
QMWeather* QMCSVEntry::makeWeather(platform::ManagedObjectContext& context) const
{
    bool any = false;
    for (int column = conditionsDescription; column <= windSpeedKPH; ++column)
        any = any || value(Column(column)).has_value();
    if (!any)
        return nullptr;
    QMWeather* weather = QMWeather::insertInManagedObjectContext(&context);
    weather->setConditionsDescription(textValue(conditionsDescription).value_or(QString()));
    weather->setMoonPhaseCode(textValue(moonPhaseCode).value_or(QString()));
    weather->setWeatherCode(textValue(weatherCode).value_or(QString()));
    weather->setWeatherServiceName(textValue(weatherServiceName).value_or(QString()));
    weather->setSunriseDate(dateValue(sunriseDate).value_or(QDateTime()));
    weather->setSunsetDate(dateValue(sunsetDate).value_or(QDateTime()));
    if (const std::optional<double> phase = doubleValue(moonPhase))
        weather->setMoonPhase(*phase);
    // Numbers are set only when present, because 0 is a real reading (0 degrees, no wind) and must
    // not stand for "absent". The accessor must match the type the column holds: get() answers a
    // different type with nothing, so reading a float column through doubleValue() would lose its
    // value silently.
    const auto setFloat = [this](Column column, auto setter) {
        if (const std::optional<float> number = floatValue(column))
            setter(*number);
    };
    setFloat(pressureMB, [&](float v) { weather->setPressureMB(v); });
    setFloat(relativeHumidity, [&](float v) { weather->setRelativeHumidity(v); });
    setFloat(temperatureCelsius, [&](float v) { weather->setTemperatureCelsius(v); });
    setFloat(visibilityKM, [&](float v) { weather->setVisibilityKM(v); });
    setFloat(windBearing, [&](float v) { weather->setWindBearing(v); });
    setFloat(windChillCelsius, [&](float v) { weather->setWindChillCelsius(v); });
    setFloat(windSpeedKPH, [&](float v) { weather->setWindSpeedKPH(v); });
    return weather;
}

QMLocation* QMCSVEntry::makeLocation(platform::ManagedObjectContext& context) const
{
    const std::optional<float> lat = floatValue(latitude);
    const std::optional<float> lon = floatValue(longitude);
    // Both coordinates are required: an address or place name without them makes no location. They
    // are read as floats and widened afterwards, so 48.8566 reaches the location as about
    // 48.8566017.
    if (!lat || !lon)
        return nullptr;
    QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
    location->setLatitude(double(*lat));
    location->setLongitude(double(*lon));
    location->setAddress(textValue(address).value_or(QString()));
    location->setAdministrativeArea(textValue(administrativeArea).value_or(QString()));
    location->setCountry(textValue(country).value_or(QString()));
    location->setLocalityName(textValue(localityName).value_or(QString()));
    location->setPlaceName(textValue(placeName).value_or(QString()));
    location->setTimeZoneName(textValue(locationTimeZoneName).value_or(QString()));
    location->setUserLabel(textValue(locationUserLabel).value_or(QString()));
    location->setUserType(textValue(locationUserType).value_or(QString()));
    if (const std::optional<double> metres = doubleValue(altitude))
        location->setAltitude(*metres);
    if (const std::optional<qint64> floor = integerValue(floorLevel))
        location->setFloorLevel(qint16(*floor));
    if (const std::optional<double> degrees = doubleValue(heading))
        location->setHeading(*degrees);
    if (const std::optional<double> metresPerSecond = doubleValue(speed))
        location->setSpeed(*metresPerSecond);
    const std::optional<double> centreLatitude = doubleValue(regionCenterLatitude);
    const std::optional<double> centreLongitude = doubleValue(regionCenterLongitude);
    const std::optional<double> radius = doubleValue(regionRadius);
    // A region needs its centre and its radius; two of the three values are ignored. The columns
    // hold no identifier for it, so each import gives the region a new random one.
    if (centreLatitude && centreLongitude && radius) {
        location->setRegion(CLCircularRegion(
            *centreLatitude, *centreLongitude, *radius, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    }
    return location;
}

QMUserActivity* QMCSVEntry::makeUserActivity(platform::ManagedObjectContext& context) const
{
    const std::optional<qint64> steps = integerValue(stepCount);
    const std::optional<QString> name = textValue(activityName);
    // Presence counts, not size: a step count of 0 makes an activity, while ignoreStepCount alone
    // does not.
    if (!steps && !name)
        return nullptr;
    QMUserActivity* activity = QMUserActivity::insertInManagedObjectContext(&context);
    activity->setActivityName(name.value_or(QString()));
    if (steps)
        activity->setStepCount(*steps);
    if (const std::optional<bool> ignore = boolValue(ignoreStepCount))
        activity->setIgnoreStepCount(*ignore);
    return activity;
}

QList<QMAttachment*> QMCSVEntry::makeAttachments(
    const QList<QUrl>& files, platform::ManagedObjectContext& context, const std::shared_ptr<void>& keepAlive) const
{
    QList<QMAttachment*> made;
    const std::optional<QString> list = textValue(mediaMD5s);
    if (!list)
        return made;
    // A digest without a file in `files` is passed over silently, as the importer calls this once
    // per media folder and a digest need not be in each. A digest listed twice gives two
    // attachments.
    for (const QString& digest : list->split(mediaSeparator())) {
        // The name is taken up to its last dot, so "0a1b.jpeg" answers to "0a1b". Only the first
        // match is tried: if its bytes are wrong, a second file of the same base name is not
        // looked at.
        const auto file = std::find_if(files.begin(), files.end(),
            [&](const QUrl& url) { return QFileInfo(url.toLocalFile()).completeBaseName() == digest; });
        if (file == files.end())
            continue;
        // A file whose bytes are not what its name says could stand in for
        // another medium; it is left where it is.
        if (!fileHasDigest(file->toLocalFile(), digest)) {
            QMLogInfo("Skipping CSV import media file whose contents do not match its name: %@",
                QFileInfo(file->toLocalFile()).fileName());
            continue;
        }
        QMAttachment* attachment = QMAttachment::createFromURL(*file, context);
        if (!attachment)
            continue;
        attachment->setMediaSource(QMLoggedMediaSource::csvImport());
        const QUrl url = *file;
        // The handler owns copies of the URL and of `keepAlive`, so it does not depend on this
        // call's variables. An error is only logged; the attachment is returned either way.
        attachment->importDataFromURL(url, [url, keepAlive](std::optional<QMError> error) {
            if (error) {
                QMLogError(
                    "Error importing attachment data for url: %@. Error: %@", url.toString(), error->description());
            }
        });
        made.append(attachment);
    }
    return made;
}
