// New entries from a day page: for the day, from an event or visit, or holding a photo or video.
#include "Quillmark/DayView/QMXDayPageEntryCreator.h"

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXJournalTemplate.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXVideoProcessor.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeObject.h"
#include "platform/ui/Alert.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/ResponderChain.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>

namespace {

// Log lines carry the entry's uuid; a null entry and one with an empty uuid both come out as
// "(nil)", so callers needn't check first.
QString uuidForLog(QMEntry* entry)
{
    const QString uuid = entry ? entry->uuid() : QString();
    return uuid.isEmpty() ? QStringLiteral("(nil)") : uuid;
}

// Follows the current locale twice: it picks the short time pattern, and its name tells the
// formatter which language to write in.
QString timeText(const QDateTime& date)
{
    return QMDateFormatter(shortTimePattern(QLocale()), QLocale().name()).stringFromDate(date);
}

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(12 * QMXFontScale());
    label->setFont(font);
    // Titles come from calendars and places. QLabel guesses the format by default and would render
    // a title that looks like HTML, so plain text is forced.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Empties a stack before it is filled again. Deleting a layout item does not delete its widget, so
// the widget is deleted first. It goes one level deep, which matches the rows addRow builds: a
// horizontal layout holding two labels.
void clearLayout(QBoxLayout* stack)
{
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        // For a nested row widget() is null and this does nothing; the item is then the row layout
        // itself, freed by the next line once its labels are gone.
        delete item->widget();
        delete item;
    }
}

void addRow(QBoxLayout* stack, const QString& time, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* timeLabel = rowLabel(time);
    // One fixed width for each row's time keeps the titles aligned in a column, even where the
    // time is empty or "-".
    timeLabel->setFixedWidth(QMXScaled(75));
    row->addWidget(timeLabel);
    row->addWidget(rowLabel(title), 1);
    stack->addLayout(row);
}

void showMenuBeside(QMenu* menu, QWidget* anchor)
{
    // A new menu is built for each showing. Without this, closed menus would pile up as children
    // of the anchor until the anchor itself went.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so the choice arrives later through the action's signal. For an
    // anchor 80 wide and 20 high the menu opens at its point (80, 10).
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2)));
}

} // namespace

QMJournal* QMXDayPageEntryCreator::pageJournal() const
{
    // Without a journal of its own the page files into its window's, so the
    // new entry shows on the page it was made from.
    if (journal)
        return journal;
    if (!filterJournals.isEmpty())
        return filterJournals.first();
    // Dereferences the context, so callers check it for null before they ask for the journal.
    return QMJournal::defaultJournalInContext(*context);
}

// The two callbacks replace the defaults, they don't add to them: with reportEntryCreated set, the
// event monitor is not told. With neither openEntry nor a living view, the entry is counted but
// not opened.
void QMXDayPageEntryCreator::reportAndOpen(QMEntry* entry)
{
    if (reportEntryCreated)
        reportEntryCreated(entry, QMXDayViewEntrySource);
    else
        QMXEntryEventMonitor::entryCreated(entry, QMXDayViewEntrySource);
    if (openEntry) {
        openEntry(entry);
    } else if (view) {
        platform::ResponderChain::tryToPerform(
            view, QMXResponderActions::handleOpenEntryInNewWindow, platform::ActionSender::withValue<QMEntry*>(entry));
    }
}

// The last step for event, visit and media entries. Saving comes before reporting and opening, so
// whoever is told of the entry finds it already saved.
void QMXDayPageEntryCreator::finishEntry(QMEntry* entry)
{
    saveIfPossible(*context);
    reportAndOpen(entry);
}

// Today's entry keeps the creation date it was inserted with and may fetch place and weather; an
// entry for another day becomes an all-day entry dated to that day.
QMEntry* QMXDayPageEntryCreator::newEntryForDay()
{
    if (!context || !date)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    entry->setJournal(pageJournal());
    // The journal is set first, because the template call is handed nothing but the entry.
    QMXApplyJournalTemplate(entry);
    const QMCalendar calendar = QMCalendar::current();
    // "Today" is measured against currentTime(), so a replaced `now` decides which branch runs.
    if (calendar.isDateInToday(*date, currentTime().toUTC())) {
        QMPrefs* prefs = QMPrefs::sharedPrefs();
        if (prefs && prefs->addLocationAutomatically())
            entry->fetchCurrentLocationAndWeather(entry->creationDate(), {});
    } else {
        // All-day first: the flag decides how the date is stored.
        entry->setIsAllDayValue(true);
        // Midday leaves twelve hours on either side: read in a zone five hours ahead, 12:00
        // becomes 17:00 and is still the same day, where midnight could slip into a neighbouring
        // one.
        entry->setCreationDate(calendar.middayForDate(*date), calendar.timeZone());
    }
    QMXTrackNewEntry(entry, false);
    // Calls this directly and not through finishEntry, which would save the context.
    reportAndOpen(entry);
    return entry;
}

// Title, notes and link, one below the other, with absent parts leaving no gap: the title "Lunch"
// with the notes "Bring cake" gives two lines, an event with nothing set gives an empty string.
QString QMXDayPageEntryCreator::eventText(const platform::CalendarEvent& event)
{
    QStringList parts;
    if (!event.title.isEmpty())
        parts.append(event.title);
    if (event.notes)
        parts.append(*event.notes);
    if (event.url)
        parts.append(event.url->toString(QUrl::FullyEncoded));
    return parts.join(QLatin1Char('\n'));
}

QMEntry* QMXDayPageEntryCreator::newEntryFromEvent(const platform::CalendarEvent& event)
{
    // Only the context is needed here. The event brings its own date, so the page's day may be
    // unset.
    if (!context)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    QMXLogInfo("Creating new entry %@ in day view from an event", uuidForLog(entry));
    entry->setJournal(pageJournal());

    // The event's text stays text: its notes and link are never markup.
    platform::MutableAttributedString text(eventText(event));
    if (QMXPrefs::s().autoBoldFirstLine() && text.length() > 0) {
        auto header = QMMutableTextLineStyle::create();
        header->setHeaderLevel(1);
        text.addAttribute(
            QMTextAttributes::lineStyle(), platform::attributeValue(header), platform::TextRange(0, text.length()));
    }
    entry->setRichTextJSON(QMEditorRichTextSerialization::JSONString(text));

    const QMCalendar calendar = QMCalendar::current();
    // An event without a zone of its own is taken to be in the system's zone.
    const QTimeZone zone = event.timeZone.value_or(QTimeZone::systemTimeZone());
    if (event.startDate.isValid()) {
        // An all-day event is dated to the start of its day, whatever time its start carries.
        const QDateTime created = event.isAllDay ? calendar.startOfDay(event.startDate) : event.startDate;
        entry->setCreationDate(created, zone);
    } else {
        // Without a valid start the entry keeps the creation date it got on insertion, and only
        // the zone is set.
        entry->setTimeZone(zone);
    }

    const std::optional<platform::CalendarGeoLocation> geo
        = event.structuredLocation ? event.structuredLocation->geoLocation : std::nullopt;
    QMLocation* location = nullptr;
    // The result is used only as a test of the coordinate. If it gives nothing, or the event has
    // no coordinate, a visit at the entry's creation date supplies the place, so the date has to
    // be set before this point.
    if (geo && QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(geo->latitude, geo->longitude))) {
        location = QMLocation::insertInManagedObjectContext(context);
        location->setLatitude(geo->latitude);
        location->setLongitude(geo->longitude);
        entry->setLocation(location);
        // Reads the creation date set above, so the weather asked for belongs to the event's time
        // and not to the moment of creation.
        entry->fetchReverseGeoLocationAndWeatherForLocation(location, entry->creationDate());
    } else if (QMVisit* visit = QMVisit::existingVisitAtDate(entry->creationDate(), context)) {
        entry->setLocation(visit->storedLocation());
    }
    QMXTrackNewEntry(entry, QMEntryInitialContent::importedText, false);
    finishEntry(entry);
    return entry;
}

// The parameter `date` hides the page's member of the same name; the page's day plays no part in
// here.
QMEntry* QMXDayPageEntryCreator::newEntryFromVisit(QMVisit* visit, const std::optional<QDateTime>& date)
{
    if (!context || !visit)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(context);
    QMXLogInfo("Creating new entry %@ in day view from a visit", uuidForLog(entry));
    entry->setJournal(pageJournal());
    // A set but invalid `date` counts as none, and the arrival is used. If that is invalid too,
    // the entry keeps its date from insertion.
    const QDateTime created = date && date->isValid() ? *date : visit->arrivalDate();
    if (created.isValid())
        entry->setCreationDate(created, QTimeZone::systemTimeZone());
    if (QMLocation* location = visit->storedLocation())
        entry->setLocation(location);
    // A duration of zero leaves the entry's value untouched. Fractions are cut off, not rounded:
    // 90.7 is stored as 90.
    if (const double duration = visit->duration(); duration != 0)
        entry->setDurationValue(qint64(duration));
    QMXTrackNewEntry(entry, QMEntryInitialContent::visit, false);
    finishEntry(entry);
    return entry;
}

// The index is looked up in the summary held at the time of the choice. Without a summary, or with
// an index out of range such as 3 among two events, nothing is created.
void QMXDayPageEntryCreator::didSelectEvent(int index)
{
    if (daySummary && index >= 0 && index < daySummary->events.size())
        newEntryFromEvent(daySummary->events[index]);
}

void QMXDayPageEntryCreator::didSelectVisit(int index)
{
    if (daySummary && index >= 0 && index < daySummary->visits.size()) {
        QMVisit* visit = daySummary->visits[index];
        // An invalid arrival still reaches newEntryFromVisit as a set optional, which is why that
        // method tests validity as well.
        newEntryFromVisit(visit, visit->arrivalDate());
    }
}

QString QMXDayPageEntryCreator::eventTimeText(const platform::CalendarEvent& event)
{
    return event.isAllDay ? QStringLiteral("-") : timeText(event.startDate);
}

// Empty when the arrival is invalid or the page has no day.
QString QMXDayPageEntryCreator::placeTimeText(QMVisit* visit) const
{
    const QDateTime arrival = visit->arrivalDate();
    if (!arrival.isValid() || !date)
        return {};
    // A stay that began the day before shows the day's start.
    const QDateTime dayStart = QMCalendar::current().startOfDay(*date);
    // For a stay that began at 22:00 the evening before, the later of the two is midnight of the
    // page's day; an arrival at 09:30 stays 09:30.
    return timeText(std::max(arrival, dayStart));
}

// Asks for the place name and locality only. The empty string for a visit without a stored
// location lets visitMenuTitle leave the place out.
QString QMXDayPageEntryCreator::placeText(QMVisit* visit) const
{
    QMLocation* location = visit->storedLocation();
    if (!context || !location)
        return {};
    return QMLocationFormatter().addressStringForLocation(
        location, QMLocationFormatterComponentPlaceName | QMLocationFormatterComponentLocality);
}

// Gives "Harbour Café (09:30)", or just "(09:30)" when there is no place text. The time is the
// true arrival, not moved to the day's start as in placeTimeText.
QString QMXDayPageEntryCreator::visitMenuTitle(QMVisit* visit) const
{
    QString title;
    if (const QString place = placeText(visit); !place.isEmpty())
        title = place + QLatin1Char(' ');
    if (const QDateTime arrival = visit->arrivalDate(); arrival.isValid())
        title += QLatin1Char('(') + timeText(arrival) + QLatin1Char(')');
    return title;
}

void QMXDayPageEntryCreator::fillEventRows(QBoxLayout* stack) const
{
    // Cleared before the summary is checked, so a page that has lost its summary shows no stale
    // rows.
    clearLayout(stack);
    if (!daySummary)
        return;
    for (const platform::CalendarEvent& event : daySummary->events)
        addRow(stack, eventTimeText(event), event.title);
}

void QMXDayPageEntryCreator::fillPlaceRows(QBoxLayout* stack) const
{
    clearLayout(stack);
    if (!daySummary)
        return;
    for (QMVisit* visit : daySummary->visits)
        addRow(stack, placeTimeText(visit), placeText(visit));
}

// Without a summary the menu comes back empty, never null, so showEventsMenu can pass it straight
// on.
QMenu* QMXDayPageEntryCreator::makeEventsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (!daySummary)
        return menu;
    // The menu can outlive this creator. m_alive dies with the creator, so a failed lock tells the
    // action that `this` is gone and must not be touched.
    const std::weak_ptr<int> alive = m_alive;
    for (int index = 0; index < daySummary->events.size(); ++index) {
        // Menus read an ampersand in a title as a shortcut mark, so event titles go through
        // titleShowing first.
        QAction* item = menu->addAction(platform::titleShowing(daySummary->events[index].title));
        item->setData(index);
        QObject::connect(item, &QAction::triggered, menu, [this, alive, index] {
            if (alive.lock())
                didSelectEvent(index);
        });
    }
    return menu;
}

QMenu* QMXDayPageEntryCreator::makeVisitsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (!daySummary)
        return menu;
    // Same guard as in makeEventsMenu: the actions hold a bare `this` and may use it only while
    // the lock succeeds.
    const std::weak_ptr<int> alive = m_alive;
    for (int index = 0; index < daySummary->visits.size(); ++index) {
        QAction* item = menu->addAction(platform::titleShowing(visitMenuTitle(daySummary->visits[index])));
        item->setData(index);
        QObject::connect(item, &QAction::triggered, menu, [this, alive, index] {
            if (alive.lock())
                didSelectVisit(index);
        });
    }
    return menu;
}

void QMXDayPageEntryCreator::showEventsMenu(QWidget* anchor)
{
    // The anchor is also the menu's parent, so the menu goes away with it if the page closes
    // first.
    if (anchor)
        showMenuBeside(makeEventsMenu(anchor), anchor);
}

void QMXDayPageEntryCreator::showVisitsMenu(QWidget* anchor)
{
    if (anchor)
        showMenuBeside(makeVisitsMenu(anchor), anchor);
}

// ---- Media ----

void QMXDayPageEntryCreator::loadMediaImages(std::function<void(const QList<QImage>& images)> completion)
{
    if (!daySummary) {
        // A null completion is accepted on this path, where nothing is requested.
        if (completion)
            completion({});
        return;
    }
    // The IDs of the latest request replace those of the one before.
    m_imageRequestIDs = QMXPopoverPhotoPicker::requestThumbnails(daySummary->mediaAssets, std::move(completion));
}

// The common way out for each import that doesn't succeed. Static, so it works after the creator
// is gone. `attachment` is null when none has been inserted yet; the context is not saved here.
void QMXDayPageEntryCreator::discard(const std::shared_ptr<MediaImport>& import, platform::ManagedObject* attachment)
{
    // A finished import sets `ended` too, so a late call cannot delete an entry that was already
    // completed, and a second call does nothing.
    if (import->ended)
        return;
    import->ended = true;
    if (import->sheet) {
        import->sheet->setProgress(nullptr);
        import->sheet->dismissSheet();
    }
    // The attachment or the entry may have been deleted elsewhere while the import ran, so each is
    // checked before it is deleted.
    if (attachment && !attachment->isDeleted())
        import->context->deleteObject(attachment);
    if (import->entry && !import->entry->isDeleted())
        import->context->deleteObject(import->entry);
}

// The MediaImport made here is shared by the later steps, which copy the pointer into their
// callbacks; it therefore lives until the last of them ends, even without this creator.
QMEntry* QMXDayPageEntryCreator::newEntryFromAsset(const platform::PhotoAsset& asset)
{
    if (!context)
        return nullptr;
    auto import = std::make_shared<MediaImport>();
    import->context = context;
    import->entry = QMEntry::insertInManagedObjectContext(context);
    import->entry->setJournal(pageJournal());
    // A first date only: importImage replaces it with the photo's own when there is one, while
    // importVideo sets none.
    if (date)
        import->entry->setCreationDate(*date, QTimeZone::systemTimeZone());
    m_lastImport = import;

    QWidget* window = view ? view->window() : nullptr;
    // Ten units in all; the imports move it to 9 and leave the last one for the storing step.
    auto progress = std::make_shared<QMNSProgress>(10);
    if (window) {
        import->sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
        import->sheet->setProgress(progress);
        // The import owns the sheet and the sheet keeps this handler, so a strong pointer would
        // form a cycle and neither would be freed.
        const std::weak_ptr<MediaImport> weakImport = import;
        import->sheet->setCompletionHandler([weakImport](platform::ModalResponse response) {
            const std::shared_ptr<MediaImport> running = weakImport.lock();
        if (!running)
            return;
        running->sheet->setProgress(nullptr);
        // Cancelling only raises a flag. The running import checks it at its next step and cleans
        // up there, so nothing is deleted under code still using it.
        if (response != platform::ModalResponseOK)
            running->cancelled = true;
    });
    import->sheet->presentOverWindow(window);
}

switch (asset.mediaType) {
case platform::PhotoMediaType::Image:
    importImage(import, asset);
    break;
case platform::PhotoMediaType::Video:
    importVideo(import, asset);
    break;
default:
    // Nothing to import: the entry would stay empty.
    discard(import, nullptr);
    break;
}
// Not finished yet: the import's later steps fill this entry or delete it, so a caller must not
// count on it staying.
return import->entry;
}

// Works in three hops: a background queue reads and prepares the bytes, the main queue checks the
// outcome, and the context's perform makes the objects. `cancelled` is tested again at each hop,
// because the user can cancel while the next one waits.
void QMXDayPageEntryCreator::importImage(const std::shared_ptr<MediaImport>& import, const platform::PhotoAsset& asset)
{
    const std::weak_ptr<int> alive = m_alive;
    // The window may close during the import; the QPointer then turns null and the alert is
    // skipped.
    QPointer<QWidget> window = view ? view->window() : nullptr;
    const platform::PhotoLibrary library = platform::PhotoLibrary::shared();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([=, this] {
        // `cancelled` is atomic because this thread reads it while the sheet sets it. The cleanup
        // goes back to the main queue, since it touches the sheet and the context.
        if (import->cancelled)
            return platform::DispatchQueue::main().async([import] { discard(import, nullptr); });
        const QMResult<QByteArray> bytes = library.dataForAsset(asset);
        // A failed read and bytes that cannot be prepared both end as an empty optional, so one
        // check below covers both.
        const std::optional<QByteArray> data
            = bytes ? QMPhotoProcessor::entryImageDataForImageData(*bytes, asset) : std::nullopt;
        platform::DispatchQueue::main().async([=, this] {
            if (import->cancelled) {
                discard(import, nullptr);
                return;
            }
            if (!data) {
                QMXLogError("Unable to get entry image data for image asset in today view.");
                discard(import, nullptr);
                if (window) {
                    auto* alert = new platform::Alert(window);
                    alert->setMessageText(
                        QMMainLocalizedString(QStringLiteral("Unable to get media data. Please try again."),
                            QStringLiteral("Alert message informing user of an error.")));
                    alert->displayForWindow(window);
                }
                return;
            }
            // The sheet's handler sets its progress to null when it ends, so both pointers need
            // checking.
            if (import->sheet && import->sheet->progress())
                import->sheet->progress()->setCompletedUnitCount(9);
            import->context->perform([=, this] {
                if (import->cancelled) {
                    discard(import, nullptr);
            return;
                }
                // Named after its library asset, so pickers mark it as added.
                QMPhoto* photo = QMPhoto::insertInContextWithAsset(*import->context, asset);
                // From here on the photo exists in the context, so it is passed to discard and
                // removed along with the entry.
                if (const QMStatus imported = photo->importPhotoData(*data); !imported) {
            QMXLogError("Error importing photo data. Error: %@", imported.error().localizedDescription());
            discard(import, photo);
            return;
                }
                // The last point at which cancelling has an effect; after it the import is marked
                // as ended and the entry is kept.
                if (import->cancelled) {
            discard(import, photo);
            return;
                }
                import->ended = true;
                if (import->sheet) {
            import->sheet->setProgress(nullptr);
            import->sheet->dismissSheet();
                }
                QMEntry* entry = import->entry;
                if (QMLocation* location = photo->location())
                    entry->setLocation(location);
                // The photo's own time wins over the page's: on a page set to 00:00, a picture
                // taken at 14:20 gives an entry at 14:20. The entry's zone stays as it was.
                if (const QDateTime taken = photo->date(); taken.isValid())
                    entry->setCreationDate(taken, entry->timeZone());
                photo->setEntry(entry);
                QMXTrackNewEntry(entry, QMEntryInitialContent::attachment, false);
                QMEventTrackingManager::trackAttachmentAdded(photo, QMAttachmentSource::dayView);
                // finishEntry uses members, so it may run only while the creator lives. Otherwise
                // the entry is still saved, through the import's own context pointer, but not
                // reported or opened.
                if (alive.lock())
                    finishEntry(entry);
                else
                    saveIfPossible(*import->context);
    });
});
});
}

// Unlike importImage it does no background read of its own: the processor gets the file's path and
// answers through a callback.
void QMXDayPageEntryCreator::importVideo(const std::shared_ptr<MediaImport>& import, const platform::PhotoAsset& asset)
{
    const std::weak_ptr<int> alive = m_alive;
    QPointer<QWidget> window = view ? view->window() : nullptr;
    // The callback below captures this pointer, which keeps the processor alive while its request
    // is pending.
    std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::make();
    processor->progressSheetWindow = window;
    processor->displayProgressSheet();
    // Only an asset with a file can be imported. Two sheets may be up by now, the processor's and
    // the import's; the first is dismissed here, the second by discard.
    if (asset.filePath.isEmpty()) {
        QMXLogError("Error importing video data.");
        processor->dismissProgressSheet();
        discard(import, nullptr);
        return;
    }
    if (import->sheet && import->sheet->progress())
        import->sheet->progress()->setCompletedUnitCount(9);
    import->context->perform([=, this] {
        if (import->cancelled) {
            processor->dismissProgressSheet();
    discard(import, nullptr);
    return;
}
// Inserted before processing, because the processor is handed the object to work on. Each failure
// below therefore passes `video` to discard.
QMVideo* video = QMVideo::insertInManagedObjectContext(import->context);
processor->requestVideoDataAndThumbnailData(video, QUrl::fromLocalFile(asset.filePath), [=, this](QMVideo* processed) {
    // There are two ways to cancel, the import's sheet and the processor's own, and either one
    // ends the import.
    if (import->cancelled || processor->didCancel()) {
        discard(import, video);
        return;
    }
    // `processed` is null on failure, so the cleanup uses the captured `video` instead.
    if (!processed) {
        QMXLogError("Error importing video data.");
        discard(import, video);
        return;
    }
    // The size is judged on the processed video, not on the source file. Entry and video are
    // removed before the alert appears.
    if (!QMAttachment::attachmentSizePermitted(processed)) {
        discard(import, video);
        QMXAttachmentLimitAlerts::maxVideoLengthAlert(window, {});
        QMXLogError("Video is too large.");
        return;
    }
    import->ended = true;
    if (import->sheet) {
        import->sheet->setProgress(nullptr);
        import->sheet->dismissSheet();
    }
    // Joined to the entry only once nothing can refuse the video any more.
    processed->setEntry(import->entry);
    QMXTrackNewEntry(import->entry, QMEntryInitialContent::attachment, false);
    QMEventTrackingManager::trackAttachmentAdded(processed, QMAttachmentSource::dayView);
    // As with images, a page that has gone away still gets its entry saved, just not opened.
    if (alive.lock())
        finishEntry(import->entry);
    else
        saveIfPossible(*import->context);
});
});
}
