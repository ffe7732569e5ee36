#pragma once
// New entries from a day page: one for the day itself, one from a calendar
// event or a visit of the day's summary (chosen in a menu), one holding a
// photo or video of the day. Each goes into the page's context, filed in
// the page's journal (else its window's first), and is opened in a window of its own; event, visit
// and media entries are saved first, the day's entry is left to its
// editor. Also the event and place rows of the page's feed items.
//
// A media import that fails, is refused or is cancelled on its progress
// sheet removes its new entry (and attachment) from the context again:
// nothing empty is saved or synced.
//
// Main thread.

#include "core/entities/EntryContext/QMDaySummary.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/calendar/CalendarEvent.h"
#include "platform/photos/PhotoAsset.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QMenu;
class QMEntry;
class QMJournal;
class QMVisit;
class QMXWaitForPromiseDragSheetController;
namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

inline const QString QMXDayViewEntrySource = QStringLiteral("day view");

class QMXDayPageEntryCreator {
public:
    QMXDayPageEntryCreator() = default;

    // The page: its context (none: no entries), day, journal, the journals
    // of its window's filter, its view (menus, sheets and alerts use its
    // window) and its day summary.
    platform::ManagedObjectContext* context = nullptr;
    std::optional<QDateTime> date;
    QMJournal* journal = nullptr;
    QList<QMJournal*> filterJournals;
    QPointer<QWidget> view;
    std::shared_ptr<QMDaySummary> daySummary;

    // Opens a finished entry in its own window; by default the view's
    // chain is asked to open it (handleOpenEntryInNewWindow:).
    std::function<void(QMEntry* entry)> openEntry;
    // Counts a new entry with its source ("day view").
    std::function<void(QMEntry* entry, const QString& source)> reportEntryCreated;
    // What now is; the system clock by default.
    std::function<QDateTime()> now;

    // ---- Entries ----

    // Nothing without a context or a date. Not saved.
    QMEntry* newEntryForDay();
    QMEntry* newEntryFromEvent(const platform::CalendarEvent& event);
    // `date` (else the visit's arrival, else now) is the creation date.
    QMEntry* newEntryFromVisit(QMVisit* visit, const std::optional<QDateTime>& date);
    // Starts the import; the entry comes back at once (none without a
    // context) and is finished, or removed, when the import ends.
    QMEntry* newEntryFromAsset(const platform::PhotoAsset& asset);

    // The pictures of the summary's media assets for the photo picker, at
    // 300 x 300 filled, in asset order (a null picture where none came);
    // the completion runs on the main queue once all arrived. Without a
    // summary, an empty list at once.
    void loadMediaImages(std::function<void(const QList<QImage>& images)> completion);
    const QList<qint32>& imageRequestIDs() const { return m_imageRequestIDs; }

    // The menu items' actions: the summary's event or visit at `index`.
    void didSelectEvent(int index);
    void didSelectVisit(int index);

    // ---- Menus and rows ----

    // One item per event or visit, its index as data; shown at the right
    // middle of `anchor`. The menu belongs to the caller.
    QMenu* makeEventsMenu(QWidget* parent = nullptr);
    QMenu* makeVisitsMenu(QWidget* parent = nullptr);
    void showEventsMenu(QWidget* anchor);
    void showVisitsMenu(QWidget* anchor);
    void fillEventRows(QBoxLayout* stack) const;
    void fillPlaceRows(QBoxLayout* stack) const;

    // The texts those show.
    static QString eventText(const platform::CalendarEvent& event);
    static QString eventTimeText(const platform::CalendarEvent& event);
    QString placeTimeText(QMVisit* visit) const;
    QString placeText(QMVisit* visit) const;
    QString visitMenuTitle(QMVisit* visit) const;

    // The import under way, for tests and the page's own checks.
    struct MediaImport {
        QMEntry* entry = nullptr;
        platform::ManagedObjectContext* context = nullptr;
        std::shared_ptr<QMXWaitForPromiseDragSheetController> sheet;
        std::atomic<bool> cancelled = false;
        bool ended = false;
    };
    const std::shared_ptr<MediaImport>& lastImport() const { return m_lastImport; }

private:
    QDateTime currentTime() const { return now ? now() : QMClock::currentDateLocal(); }
    QMJournal* pageJournal() const;
    void finishEntry(QMEntry* entry);
    void reportAndOpen(QMEntry* entry);
    void importImage(const std::shared_ptr<MediaImport>& import, const platform::PhotoAsset& asset);
    void importVideo(const std::shared_ptr<MediaImport>& import, const platform::PhotoAsset& asset);
    static void discard(const std::shared_ptr<MediaImport>& import, platform::ManagedObject* attachment);

    std::shared_ptr<MediaImport> m_lastImport;
    QList<qint32> m_imageRequestIDs;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
