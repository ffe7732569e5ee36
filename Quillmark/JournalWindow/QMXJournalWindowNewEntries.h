#pragma once
// The new entries of a journal window. Every command follows one pattern:
// the entry is inserted in the window filter's context, filed in the
// window's preferred journal, given the journal's template and what the
// command brings (a date, a place, recordings, photos), has the automatic
// place and weather looked up when the user wants it, is saved and shown
// for editing, and its creation is counted.
//
// Main thread only.

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

class QMEntry;
class QMFilteredEntriesResultsController;
class QMJournal;
class QMLocation;
class QMPhoto;

class QMXJournalWindowNewEntries {
public:
    // `editEntry` shows an entry for editing in the window's detail column.
    QMXJournalWindowNewEntries(
        std::shared_ptr<QMFilteredEntriesResultsController> filter, std::function<void(QMEntry* entry)> editEntry);

    QMEntry* handleNewEntry();
    void handleNewEntryForLocation(QMLocation* location);
    void handleNewEntryForDate(const QDateTime& date);
    // Shown in a window of its own rather than in the detail column.
    void handleNewEntryInNewWindow();
    QMEntry* handleNewEntryForAudioDatas(const QList<QByteArray>& datas);
    QMEntry* handleNewEntryForProcessedImageDatas(const QList<QByteArray>& datas);

    // The journal a new entry goes to: the shown journal with the lowest
    // sort order, else the default journal.
    QMJournal* preferredJournal() const;
    // Photos of a new entry: oldest first, undated last.
    static void orderPhotosOldestFirst(QList<QMPhoto*>& photos);
    // While the entry has no place: the place (and date) of the first
    // located photo, else the date of the first dated one. A place without
    // details has them looked up; they replace the entry's place when they
    // come.
    static void takePlaceAndDateFromPhotos(QMEntry* entry, const QList<QMPhoto*>& photos);

private:
    bool addsLocationAutomatically() const;
    static void fetchPlaceDetails(QMEntry* entry, QMLocation* place);

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::function<void(QMEntry* entry)> m_editEntry;
};
