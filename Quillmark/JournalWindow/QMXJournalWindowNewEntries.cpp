// A journal window's new entries: inserted, filed in the preferred journal, templated and placed.
#include "Quillmark/JournalWindow/QMXJournalWindowNewEntries.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXJournalTemplate.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

namespace {

// Creates entries for the ways a window can start one: plain, at a place, for a date, in a window
// of its own, from recordings or from photos. A command inserts the entry in the filter's context,
// sets its journal and then applies the journal's template, except that the recording and photo
// commands apply none. Tracking comes before the entry is shown, and the event monitor is told
// last. The recording command leaves saving to the editor; the others save before showing the
// entry.
QString qmUUIDForLog(QMEntry* entry)
{
    const QString uuid = entry->uuid();
    return uuid.isEmpty() ? QStringLiteral("(nil)") : uuid;
}

} // namespace

// editEntry must be callable: the commands call it without a check, and an empty std::function
// throws when called.
QMXJournalWindowNewEntries::QMXJournalWindowNewEntries(
    std::shared_ptr<QMFilteredEntriesResultsController> filter, std::function<void(QMEntry* entry)> editEntry)
    : m_filter(std::move(filter))
    , m_editEntry(std::move(editEntry))
{
}

// The candidates are the journals the filter is limited to. With no such limit, or when none of
// them is preferred, the default journal of the filter's context is taken.
QMJournal* QMXJournalWindowNewEntries::preferredJournal() const
{
    QMJournal* preferred = nullptr;
    if (const auto journals = m_filter->criteria()->journals(); journals && !journals->isEmpty())
        preferred = QMJournal::preferredJournalAmongJournals(QList<QMJournal*>(journals->begin(), journals->end()));
    return preferred ? preferred : QMJournal::defaultJournalInContext(*m_filter->context());
}

// Missing preferences count as switched off, so no lookup is started.
bool QMXJournalWindowNewEntries::addsLocationAutomatically() const
{
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    return prefs && prefs->addLocationAutomatically();
}

QMEntry* QMXJournalWindowNewEntries::handleNewEntry()
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_filter->context());
    QMXLogInfo("Creating new entry %@ in WindowRootViewController.handleNewEntry", qmUUIDForLog(entry));
    if (addsLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), false, {});
    // Set before the template is applied, since the template comes from the entry's journal.
    entry->setJournal(preferredJournal());
    QMXApplyJournalTemplate(entry);
    saveIfPossible(*m_filter->context());
    QMXTrackNewEntry(entry, true);
    m_editEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntry"));
    return entry;
}

// The place is given, so the current location is not looked up here, whatever the preference says.
// It is set after the template, so it stands over anything the template may have put there.
void QMXJournalWindowNewEntries::handleNewEntryForLocation(QMLocation* location)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_filter->context());
    QMXLogInfo("Creating new entry %@ in WindowRootViewController.handleNewEntryForLocation", qmUUIDForLog(entry));
    entry->setJournal(preferredJournal());
    QMXApplyJournalTemplate(entry);
    entry->setLocation(location);
    // A failed save leaves the entry to the editor's next save.
    (void)m_filter->context()->save();
    QMXTrackNewEntry(entry, true);
    m_editEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntryForLocation"));
}

void QMXJournalWindowNewEntries::handleNewEntryForDate(const QDateTime& date)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_filter->context());
    QMXLogInfo("Creating new entry %@ in WindowRootViewController.handleNewEntryForDate", qmUUIDForLog(entry));
    entry->setJournal(preferredJournal());
    QMXApplyJournalTemplate(entry);
    // Only a day other than today is marked all-day. If today is the 10th, choosing the 7th gives
    // an all-day entry, while a time on the 10th leaves the flag alone.
    if (!QMCalendar::current().isDateInToday(date))
        entry->setIsAllDayValue(true);
    // Set after the template, so the chosen date is the one that stands. The lookup below gets the
    // same date, unlike the plain command, which passes an empty one.
    entry->setCreationDate(date, QTimeZone::systemTimeZone());
    if (addsLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(date, {});
    saveIfPossible(*m_filter->context());
    QMXTrackNewEntry(entry, true);
    m_editEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntryForDate"));
}

void QMXJournalWindowNewEntries::handleNewEntryInNewWindow()
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_filter->context());
    QMXLogInfo("Creating new entry in WindowRootViewController.handleNewEntryInNewWindow");
    if (addsLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    const auto journals = m_filter->criteria()->journals();
    entry->setJournal(journals && !journals->isEmpty() ? *journals->begin() : preferredJournal());
    QMXApplyJournalTemplate(entry);
    // Saved before the window is asked for, so the entry is stored even when there is no window
    // manager to show it.
    saveIfPossible(*m_filter->context());
    QMXTrackNewEntry(entry, true);
    if (QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared())
        manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeEditing);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntryInNewWindow"));
}

QMEntry* QMXJournalWindowNewEntries::handleNewEntryForAudioDatas(const QList<QByteArray>& datas)
{
    platform::ManagedObjectContext* context = m_filter->context();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    entry->setJournal(preferredJournal());
    QList<QMAttachment*> audios;
    for (const QByteArray& data : datas) {
        QMAudio* audio = QMAudio::insertInManagedObjectContext(context);
        // The recording is inserted before its data is read, so one that fails to import has to be
        // deleted again or it would stay in the context without an entry. The loop goes on after a
        // failure: of three recordings with a bad second one, the entry gets the first and third.
        // If all fail, the entry is still created, without attachments.
        if (const QMStatus imported = audio->importAudioData(data); imported) {
            audios.append(audio);
        } else {
            QMXLogError("Error importing audio data. Error: %@", imported.error().localizedDescription());
            context->deleteObject(audio);
        }
    }
    entry->appendAttachments(audios);
    if (addsLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    QMXTrackNewEntry(entry, QMEntryInitialContent::attachment, false);
    // Only recordings that were imported are counted, as failed ones never reach this list.
    for (QMAttachment* audio : audios)
        QMEventTrackingManager::trackAttachmentAdded(audio, QMAttachmentSource::audioRecorder);
    // Stored with the editor's next save.
    m_editEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntryForAudios"));
    return entry;
}

void QMXJournalWindowNewEntries::orderPhotosOldestFirst(QList<QMPhoto*>& photos)
{
    // Undated photos go last; equal ones keep their order.
    std::stable_sort(photos.begin(), photos.end(), [](QMPhoto* a, QMPhoto* b) {
        // Photos dated none, 5 May, 3 May become 3 May, 5 May, none. Two undated photos compare
        // false both ways and so count as equal, which keeps this the strict ordering
        // std::stable_sort requires.
        const QDateTime dateA = a->date();
        const QDateTime dateB = b->date();
        return dateA.isValid() && (!dateB.isValid() || dateA < dateB);
    });
}

// Expects the photos already ordered by orderPhotosOldestFirst, so that the first match is also
// the oldest. An entry that already has a place keeps both its place and its date.
void QMXJournalWindowNewEntries::takePlaceAndDateFromPhotos(QMEntry* entry, const QList<QMPhoto*>& photos)
{
    if (entry->location())
        return;
    const auto located = std::find_if(photos.begin(), photos.end(), [](QMPhoto* photo) { return photo->location(); });
    if (located != photos.end()) {
        QMLocation* place = (*located)->location();
        entry->setLocation(place);
        fetchPlaceDetails(entry, place);
        // Place and date come from the same photo when it has both. With A of 3 May without a
        // place and B of 5 May with one, the entry gets B's place and 5 May, although A is older.
        // If B had no date, the place would still be B's, and the search below would take 3 May
        // from A. With no dated photo the creation date is left as it was.
        if ((*located)->date().isValid()) {
            entry->setCreationDate((*located)->date());
            return;
        }
    }
    const auto firstDated
        = std::find_if(photos.begin(), photos.end(), [](QMPhoto* photo) { return photo->date().isValid(); });
    if (firstDated != photos.end())
        entry->setCreationDate((*firstDated)->date());
}

void QMXJournalWindowNewEntries::fetchPlaceDetails(QMEntry* entry, QMLocation* place)
{
    // A place without a context would answer on any thread, where the entry
    // cannot be touched.
    if (place->hasDetails() || !place->managedObjectContext())
        return;
    // The answer comes on the context's queue, and only while the context
    // lives; its objects live as long as it does.
    place->fetchDetailsWithCompletion([entry](QMDetachedObject found) {
        auto* detailed = dynamic_cast<QMLocation*>(found.get());
        // Time has passed since the request, so the entry may have been deleted or have left its
        // context; the answer is then dropped, as is one that is not a QMLocation.
        if (detailed && entry->managedObjectContext() && !entry->isDeleted())
            entry->cancelFetchAndSetLocation(detailed);
    });
}

QMEntry* QMXJournalWindowNewEntries::handleNewEntryForProcessedImageDatas(const QList<QByteArray>& datas)
{
    platform::ManagedObjectContext* context = m_filter->context();
    QMJournal* journal = preferredJournal();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    entry->setJournal(journal);
    QList<QMPhoto*> photos;
    for (const QByteArray& data : datas) {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(context);
        // As with recordings, a photo that cannot be imported is removed from the context and the
        // rest go on.
        if (const QMStatus imported = photo->importPhotoData(data); imported) {
            photos.append(photo);
        } else {
            QMXLogError("Problem importing photo data due to error %@.", imported.error().description());
            context->deleteObject(photo);
        }
    }
    // Sorted before attaching, so the order of the attachments and the choice of place and date
    // both follow the oldest photo first.
    orderPhotosOldestFirst(photos);
    entry->appendAttachments(QList<QMAttachment*>(photos.begin(), photos.end()));
    takePlaceAndDateFromPhotos(entry, photos);
    saveIfPossible(*context);
    // A place taken from the photos rules out the current location, which may be somewhere else
    // entirely. The creation date was settled above, so the lookup uses the photo's date when it
    // had one.
    if (QMLocation* location = entry->location())
        entry->fetchReverseGeoLocationAndWeatherForLocation(location, entry->creationDate());
    else if (addsLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    QMXTrackNewEntry(entry, QMEntryInitialContent::attachment, true);
    m_editEntry(entry);
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("handleNewEntryForPhotos"));
    return entry;
}
