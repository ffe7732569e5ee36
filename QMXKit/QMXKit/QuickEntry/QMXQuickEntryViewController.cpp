// The compact screen for writing one new entry: journal, tags, media, and saving or opening it in
// the application.
#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

#include "QMXKit/Extensions/QMXOpenEntryInNewWindow.h"
#include "QMXKit/Foundation/QMXSessionEvents.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMLocationAndWeatherProvider.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/foundation/Types/QMURLScheme.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QUrlQuery>

#include <optional>

namespace {

bool onMainThread()
{
    // Without an application object there is no main thread to compare with, so the calling thread
    // counts as the main one.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `block` on the main thread and waits for it.
template <typename T> T onMainThreadAndWait(QObject* context, const std::function<T()>& block)
{
    // On the main thread the block has to run directly: a blocking queued call to the thread it is
    // made from would wait for itself forever.
    if (onMainThread())
        return block();
    T result {};
    // The caller is held until the block has run, so capturing the result and the block by
    // reference is sound. The context object must live in the main thread, and that thread must be
    // running its event loop.
    QMetaObject::invokeMethod(
        context, [&] { result = block(); }, Qt::BlockingQueuedConnection);
    return result;
}

// What the set-up takes from a medium: its date and the coordinate of its
// place, if it has one.
struct MediumFacts {
    QDateTime date;
    std::optional<QMLocationCoordinate2D> place;
};

// Reads each medium's facts inside its own context's block: the media may
// come from a private context of an extension or an import.
QList<MediumFacts> mediumFacts(const QList<QMXQuickEntryAttachment>& attachments)
{
    // The result has one element for each attachment, in the same order, even where nothing could
    // be read.
    QList<MediumFacts> facts;
    for (const QMXQuickEntryAttachment& item : attachments) {
        MediumFacts medium;
        QMAttachment* attachment = item.attachment;
        // A null attachment, or one without a context, is not read at all; its facts stay blank,
        // with an invalid date and no place.
        platform::ManagedObjectContext* context = attachment ? attachment->managedObjectContext() : nullptr;
        if (context) {
            context->performAndWait([&] {
                medium.date = attachment->date();
                // Only the plain coordinate leaves the block, so the callers never touch the place
                // object outside its own context.
                if (QMLocation* place = attachment->location())
                    medium.place = place->coordinate();
            });
        }
        facts.append(medium);
    }
    return facts;
}

} // namespace

void QMXQuickEntryViewControllerDelegate::openEntryInNewWindowForEntry(
    QMXQuickEntryViewController& controller, QMEntry* entry)
{
    // viewIfLoaded() is used so that opening an entry does not build the quick-entry view just to
    // name a source; the view passed on may therefore be null.
    QMXOpenEntryInNewWindow(entry, controller.viewIfLoaded());
}

const QString& QMXQuickEntryViewController::updateLogLine()
{
    static const QString line = QStringLiteral("Updating entry from quick entry controller");
    return line;
}

const QString& QMXQuickEntryViewController::eventOrigin()
{
    static const QString origin = QStringLiteral("Menu Bar");
    return origin;
}

QMXQuickEntryViewController::QMXQuickEntryViewController(QObject* parent)
    : platform::ViewController(parent)
{
    // Only tags, and every one of them.
    m_tagFormatter = std::make_unique<QMEntryMetadataFormatter>(QMEntryMetadataComponentTags);
    m_tagFormatter->setLimitTags(false);
    // With no entry yet this only queues the first refresh.
    setSelectedTagNames({});
}

QMXQuickEntryViewController::~QMXQuickEntryViewController()
{
    // A fetch still under way is cancelled first, while the controller's members are all still
    // there.
    if (m_provider)
        m_provider->cancelFetch();
    // The view keeps a bare pointer to its delegate, so it is cleared here. Asking for
    // viewIfLoaded() keeps the destructor from building a view, and the cast passes null through.
    if (QMXQuickEntryView* view = qobject_cast<QMXQuickEntryView*>(viewIfLoaded()))
        view->setDelegate(nullptr);
}

QMXQuickEntryView* QMXQuickEntryViewController::quickEntryView()
{
    // The cast relies on loadView() returning a QMXQuickEntryView. Asking for the view can load
    // it, so code that must not do so checks isViewLoaded() or viewIfLoaded() first.
    return static_cast<QMXQuickEntryView*>(view());
}

QWidget* QMXQuickEntryViewController::loadView()
{
    return new QMXQuickEntryView;
}

void QMXQuickEntryViewController::viewDidLoad()
{
    QMXQuickEntryView* entryView = quickEntryView();
    // The block may run on another thread, so it only queues work on the application object. The
    // guarded pointer is tested when that work runs on the main thread, so a controller that has
    // gone by then is simply skipped.
    m_authorizationObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMLocationManagerDidChangeAuthorizationNotificationName, nullptr, {},
        [self = QPointer<QMXQuickEntryViewController>(this)](const platform::Notification&) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self)
                        self->startUpdatingLocationAndWeather();
                },
                Qt::QueuedConnection);
        });
    entryView->tagPickerButton()->setAccessibleName(QMMainLocalizedString(QStringLiteral("Tag Picker"),
        QStringLiteral(
            "Accessibility label for a button that opens a picker. Try to keep this as short as possible.")));
    entryView->setDelegate(this);
    // Hands over a value that may have been set before there was a view.
    entryView->setShouldAllowDragging(m_shouldAllowDragging);
    connect(entryView, &QMXQuickEntryView::saveClicked, this, &QMXQuickEntryViewController::didClickSave);
    connect(entryView, &QMXQuickEntryView::openClicked, this, &QMXQuickEntryViewController::didClickOpenButton);
    connect(entryView->tagPickerButton(), &QToolButton::clicked, this,
        [this] { didClickTagsButton(quickEntryView()->tagPickerButton()); });
    // Without a context there is nothing to build the picker from yet; setContext() or
    // setJournal() builds it once the view is loaded.
    if (m_context)
        rebuildJournalPicker();
    // The screen starts out blank, and the next refresh puts in the journal, the tags and the
    // media.
    entryView->updateWithViewModel(QMXQuickEntryViewModel());
    // The entry may have been made or set before the view existed, in which case the editor has
    // not seen it yet.
    if (m_entry)
        entryView->loadEntry(m_entry);
}

void QMXQuickEntryViewController::viewDidAppear()
{
    // A place taken from a picture or already set takes precedence over the current position, so
    // the lookup starts only when there is neither.
    if (!m_foundLocationInImage && !location())
        startUpdatingLocationAndWeather();
}

QWidget* QMXQuickEntryViewController::initialFirstResponder()
{
    return quickEntryView()->preferredFirstResponder();
}

// ---- Context and journal ----

QMJournal* QMXQuickEntryViewController::resolvedJournal(QMJournal* journal) const
{
    // Without a context there is no store to ask, so the journal is accepted as it stands.
    if (!m_context)
        return journal;
    if (journal) {
        // Through the store, so a journal deleted elsewhere is not taken.
        const QMResult<platform::ManagedObject*> existing = m_context->existingObjectWithID(journal->objectID());
        if (existing && *existing && !(*existing)->isDeleted())
            if (auto* found = dynamic_cast<QMJournal*>(*existing))
                return found;
    }
    // Reached for a null journal, for one the store does not find, for a deleted one, and for an
    // object that is not a journal. With a context set, passing null therefore selects the default
    // journal.
    return QMJournal::defaultJournalInContext(*m_context);
}

void QMXQuickEntryViewController::setContext(platform::ManagedObjectContext* context)
{
    QMJournal* previous = m_journal;
    m_context = context;
    // The journal may belong to the context that is being replaced; only its
    // identifier is used to find it again.
    m_journal = context ? resolvedJournal(previous) : previous;
    setNeedsQuickEntryViewUpdate(true);
    if (isViewLoaded())
        rebuildJournalPicker();
}

void QMXQuickEntryViewController::setJournal(QMJournal* journal)
{
    // The first journal to arrive brings its context along. A context that is already set is kept,
    // and the journal is looked up in it instead.
    if (!m_context && journal)
        m_context = journal->managedObjectContext();
    m_journal = resolvedJournal(journal);
    setNeedsQuickEntryViewUpdate(true);
    // Before the view is loaded this is left out, since viewDidLoad() builds the picker from the
    // same fields.
    if (isViewLoaded())
        rebuildJournalPicker();
}

void QMXQuickEntryViewController::rebuildJournalPicker()
{
    quickEntryView()->setJournalPickerWithJournal(m_journal, m_context);
}

void QMXQuickEntryViewController::quickEntryViewSelectedJournal(QMXQuickEntryView&, QMJournal* journal)
{
    // This closes the loop from the picker: the choice is resolved, a refresh is queued and the
    // picker gets a new menu for the chosen journal.
    setJournal(journal);
}

void QMXQuickEntryViewController::textDidChange()
{
    if (m_delegate)
        m_delegate->textDidChange();
}

QString QMXQuickEntryViewController::journalName() const
{
    if (!m_journal)
        return QMXKitLocalizedString(QStringLiteral("Not Selected"),
            QStringLiteral("Takes place of a journal name, when no journal is selected or avaliable."));
    QString name;
    // The name is read inside the journal's own context, and the call waits, so the local variable
    // is filled before it is returned. journalColor() works the same way.
    m_journal->managedObjectContext()->performAndWait([&] { name = QMJournalDisplayName(m_journal); });
    return name;
}

QColor QMXQuickEntryViewController::journalColor() const
{
    if (!m_journal)
        return RGBHex(0x44C0FF);
    QColor color;
    m_journal->managedObjectContext()->performAndWait([&] { color = m_journal->color(); });
    return color;
}

// ---- Fresh entries ----

void QMXQuickEntryViewController::startFreshEntry()
{
    // Unsaved changes in the context are dropped, the entry of an abandoned composition among
    // them, before the new entry goes in. The context must not be null here; both set-up methods
    // check that first.
    m_context->rollback();
    m_entry = QMEntry::insertInManagedObjectContext(m_context);
    // A rollback can drop a journal made by this composition.
    m_journal = resolvedJournal(m_journal);
}

void QMXQuickEntryViewController::setupForNewEntryWithAttachments(
    const std::optional<QList<QMXQuickEntryAttachment>>& attachments, const QString& text)
{
    // Without a context nothing is touched, and the editor keeps its text.
    if (!m_context)
        return;
    startFreshEntry();
    QMXQuickEntryView* entryView = quickEntryView();
    entryView->loadEntry(m_entry);
    entryView->clearEntryText();
    m_createDate.reset();
    m_quickEntryAttachments = attachments.value_or(QList<QMXQuickEntryAttachment>());
    m_foundLocationInImage = false;
    // This has to follow startFreshEntry(), because the names are stored on the entry; earlier
    // they would be set on the one being thrown away.
    setSelectedTagNames({});
    if (!text.isEmpty())
        entryView->setEntryText(text);

    const QList<MediumFacts> facts = mediumFacts(m_quickEntryAttachments);
    // The first medium that has a place decides the coordinate and, if its date is valid, the
    // creation date too. With one medium dated Monday without a place and a second dated Tuesday
    // with one, the entry gets Tuesday and the second medium's coordinate.
    for (const MediumFacts& medium : facts) {
        if (!medium.place)
            continue;
        // The flag also keeps viewDidAppear() from starting a lookup of the current position
        // later.
        m_foundLocationInImage = true;
        if (medium.date.isValid())
            m_createDate = medium.date;
        updateLocationForCoordinate(*medium.place);
        break;
    }
    for (const MediumFacts& medium : facts) {
        // Used only when no date came with a place: the first valid date in the list wins. In the
        // example above with no place on either medium, that is Monday. With no valid date at all,
        // the field stays empty and updateEntry() uses the current time.
        if (m_createDate)
            break;
        if (medium.date.isValid())
            m_createDate = medium.date;
    }
    setNeedsQuickEntryViewUpdate(true);
    if (!m_foundLocationInImage && !location())
        startUpdatingLocationAndWeather();
}

void QMXQuickEntryViewController::setupForNewEntryWithTemplate(const QString& templateIdentifier)
{
    if (!m_context)
        return;
    startFreshEntry();
    QMXQuickEntryView* entryView = quickEntryView();
    entryView->clearEntryText();
    m_createDate.reset();
    m_foundLocationInImage = false;
    setSelectedTagNames({});
    // An empty identifier, or one that finds no template, leaves a plain blank entry.
    if (!templateIdentifier.isEmpty()) {
        if (QMTemplate* entryTemplate = QMTemplate::templateWith(templateIdentifier, *m_context)) {
            m_entry->setTemplate(entryTemplate);
            m_entry->setRichTextJSON(entryTemplate->richTextJSON());
        }
    }
    // The entry is loaded only after the template's text is on it; loaded earlier, the editor
    // would have been given an entry without that text.
    entryView->loadEntry(m_entry);
    setNeedsQuickEntryViewUpdate(true);
}

// ---- Tags ----

QSet<QString> QMXQuickEntryViewController::selectedTagNames() const
{
    QSet<QString> names;
    if (!m_entry)
        return names;
    // The selection has no field of its own but is read from the entry's tags, so it changes with
    // the entry and is empty when there is none.
    for (QMTag* tag : m_entry->tags())
        names.insert(tag->name());
    return names;
}

void QMXQuickEntryViewController::setSelectedTagNames(const QSet<QString>& names)
{
    // Without an entry or a context the names are not kept; only the refresh is queued. The set
    // given is the complete selection, not an addition to it.
    if (m_entry && m_context) {
        const QSet<QMTag*> tags = QMTag::tagsWithNames(QStringList(names.begin(), names.end()), *m_context);
        m_entry->setTags(QList<QMTag*>(tags.begin(), tags.end()));
    }
    setNeedsQuickEntryViewUpdate(true);
}

void QMXQuickEntryViewController::addToSelectedTagNames(const QStringList& names)
{
    // Setting replaces the selection, so the present names are read first and joined with the new
    // ones. A selection of "work" with "work" and "home" added becomes "work" and "home".
    QSet<QString> all = selectedTagNames();
    for (const QString& name : names)
        all.insert(name);
    setSelectedTagNames(all);
}

QString QMXQuickEntryViewController::tagString()
{
    if (!m_entry)
        return QString();
    return m_tagFormatter->metadataString(*m_entry).string();
}

void QMXQuickEntryViewController::didClickTagsButton(QWidget* sender)
{
    if (!m_context || !m_entry)
        return;
    // A click on the button while the popover is open closes it instead of opening a second one.
    if (m_tagsPopover && m_tagsPopover->isShown()) {
        m_tagsPopover->close();
        return;
    }
    QMXTagsPopover* popover = QMXTagsPopover::popoverWithControllerContext(m_context, this, sender);
    m_tagsPopover = popover;
    QMXTagsPopoverViewController* controller = popover->tagsController();
    controller->configureForTagsFromEntries(std::nullopt, std::nullopt);
    QList<QMXTagsPopoverItem> selected;
    // The entry's present tags are marked before the popover is shown, so its first change report
    // already includes them.
    for (QMTag* tag : m_entry->tags())
        selected.append(QMXTagsPopoverTagItem::make(tag));
    controller->setSelectedTags(selected);
    controller->setAllowsCreatingTags(true);
    popover->setBehavior(platform::Popover::Behavior::Transient);
    // The block is called by the popover itself as it closes, so deletion is left to the event
    // loop.
    popover->didCloseBlock = [](QMXPopover* closed) { closed->deleteLater(); };
    popover->show(sender->rect(), sender, platform::Popover::Edge::Top);
}

void QMXQuickEntryViewController::tagsPopoverViewControllerDidChangeSelectedTags(
    QMXTagsPopoverViewController*, const QList<QMXTagsPopoverItem>& tags)
{
    // The popover reports its whole selection each time, so the names replace the old ones; the
    // set folds equal names into one.
    QSet<QString> names;
    for (const QMXTagsPopoverItem& item : tags)
        names.insert(item->popoverTagDisplayName());
    setSelectedTagNames(names);
}

// ---- Plain properties ----

void QMXQuickEntryViewController::setCreateDate(const std::optional<QDateTime>& date)
{
    m_createDate = date;
    setNeedsQuickEntryViewUpdate(true);
}

QMLocation* QMXQuickEntryViewController::location() const
{
    // A place is held either as a shared detached object or as a plain pointer to a managed one.
    // Each setter clears the other form, so there are never two places to choose between.
    if (m_detachedLocation)
        return static_cast<QMLocation*>(m_detachedLocation.get());
    return m_location;
}

void QMXQuickEntryViewController::setLocation(QMLocation* location)
{
    m_detachedLocation.reset();
    m_location = location;
    setNeedsQuickEntryViewUpdate(true);
}

void QMXQuickEntryViewController::setLocation(std::shared_ptr<platform::ManagedObject> detachedLocation)
{
    // The shared pointer keeps a detached place alive for as long as this controller uses it; the
    // plain pointer in the other setter does not own its object.
    m_location = nullptr;
    m_detachedLocation = std::move(detachedLocation);
    setNeedsQuickEntryViewUpdate(true);
}

QMWeather* QMXQuickEntryViewController::weather() const
{
    // The weather follows the same rule as the place: one of two forms, with each setter clearing
    // the other.
    if (m_detachedWeather)
        return static_cast<QMWeather*>(m_detachedWeather.get());
    return m_weather;
}

void QMXQuickEntryViewController::setWeather(QMWeather* weather)
{
    m_detachedWeather.reset();
    m_weather = weather;
    setNeedsQuickEntryViewUpdate(true);
}

void QMXQuickEntryViewController::setWeather(std::shared_ptr<platform::ManagedObject> detachedWeather)
{
    m_weather = nullptr;
    m_detachedWeather = std::move(detachedWeather);
    setNeedsQuickEntryViewUpdate(true);
}

void QMXQuickEntryViewController::setQuickEntryAttachments(const QList<QMXQuickEntryAttachment>& attachments)
{
    m_quickEntryAttachments = attachments;
    setNeedsQuickEntryViewUpdate(true);
}

void QMXQuickEntryViewController::setShouldAllowDragging(bool allow)
{
    m_shouldAllowDragging = allow;
    // When there is no view yet the value is only remembered, and viewDidLoad() passes it on.
    if (isViewLoaded())
        quickEntryView()->setShouldAllowDragging(allow);
}

// ---- Text ----

QString QMXQuickEntryViewController::currentEntryText()
{
    // The text lives in a widget, so a call from another thread is carried to the main thread and
    // waits there for its answer.
    return onMainThreadAndWait<QString>(this, [this] { return quickEntryView()->entryText(); });
}

platform::AttributedString QMXQuickEntryViewController::currentEntryAttributedString()
{
    return onMainThreadAndWait<platform::AttributedString>(
        this, [this] { return quickEntryView()->entryAttributedString(); });
}

// ---- View refresh ----

void QMXQuickEntryViewController::setNeedsQuickEntryViewUpdate(bool needs)
{
    // Passing false calls off a refresh that is already queued: the queued call still runs but
    // finds the flag cleared and returns.
    m_needsQuickEntryViewUpdate = needs;
    if (!needs || m_queuedUpdate)
        return;
    // Many changes in one pass share one refresh. A set-up that changes the tags, the date and the
    // media queues a single call, which then reads the final values.
    m_queuedUpdate = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh starts, so that a change made during it can queue another
            // one.
            m_queuedUpdate = false;
            updateQuickEntryView();
        },
        Qt::QueuedConnection);
}

void QMXQuickEntryViewController::updateQuickEntryView()
{
    if (!onMainThread()) {
        QMetaObject::invokeMethod(
            this, [this] { updateQuickEntryView(); }, Qt::QueuedConnection);
        return;
    }
    // A direct call does nothing either unless a change has been marked since the last refresh.
    if (!m_needsQuickEntryViewUpdate)
        return;
    // The mark is removed before the values are read, so a change that comes in during the work
    // below marks the view again and is not lost.
    m_needsQuickEntryViewUpdate = false;
    QMXQuickEntryViewModel model;
    model.journalName = journalName();
    model.journalColor = journalColor();
    model.tagString = tagString();
    model.attachments = m_quickEntryAttachments;
    m_quickEntryViewModel = model;
    ++m_viewRefreshCount;
    quickEntryView()->updateWithViewModel(m_quickEntryViewModel);
}

// ---- Saving ----

void QMXQuickEntryViewController::didClickSave()
{
    // The Save button and keys only pass the wish on. The delegate decides when to save; without
    // one, nothing happens here.
    if (m_delegate)
        m_delegate->userRequestsToCreateEntryForController(*this);
}

// Brings the entry up to date with the editor and the fields but does not save;
// saveAndPrepareForNewEntry() does that right after.
void QMXQuickEntryViewController::updateEntry()
{
    if (!m_context)
        return;
    QMXLogInfo("Updating entry from quick entry controller");
    if (!m_entry || m_entry->managedObjectContext() != m_context || m_entry->isDeleted()) {
        // The entry went with a reset after a failed save: the next try
        // starts a fresh one that keeps what the editor holds.
        m_entry = QMEntry::insertInManagedObjectContext(m_context);
    }
    // Resolved once more, because the journal may have been deleted since it was picked; the entry
    // then goes to the default journal.
    QMJournal* journal = resolvedJournal(m_journal);
    m_journal = journal;

    QMLocation* place = location();
    // A managed place from another context cannot be linked to this entry, so its counterpart is
    // looked up by identifier. If there is none, the entry is written without a place. A detached
    // place skips this step, as m_location is null then.
    if (m_location && m_location->managedObjectContext() && m_location->managedObjectContext() != m_context) {
        const QMResult<platform::ManagedObject*> existing = m_context->existingObjectWithID(m_location->objectID());
        place = existing ? dynamic_cast<QMLocation*>(*existing) : nullptr;
    }

    // The text is taken with its styling, not as the Markdown that entryText() returns.
    const QString json
        = QMEditorRichTextSerialization::jsonStringFromAttributedString(quickEntryView()->entryAttributedString());
    m_entry->setRichTextJSON(json);
    m_entry->setJournal(journal);
    m_entry->setLocation(place);
    m_entry->setWeather(weather());
    // Without a date from a medium or the host, the entry gets the time of this call, not the time
    // the screen was opened.
    m_entry->setCreationDate(m_createDate.value_or(QMClock::currentDateUtc()));

    const QSet<QString> names = selectedTagNames();
    // The names are turned into tags of the present context again. An empty selection leaves the
    // entry's tags alone.
    if (!names.isEmpty()) {
        const QSet<QMTag*> tags = QMTag::tagsWithNames(QStringList(names.begin(), names.end()), *m_context);
        m_entry->setTags(QList<QMTag*>(tags.begin(), tags.end()));
    }

    m_entry->attachAllEmbeddedAttachments();
    // The list starts with what the entry already holds, so pictures placed in the text count as
    // attachments in the event reported at the end.
    QList<QMAttachment*> attachments = m_entry->attachmentsArray();
    for (const QMXQuickEntryAttachment& item : std::as_const(m_quickEntryAttachments)) {
        QMAttachment* attachment = item.attachment;
        if (!attachment)
            continue;
        // Media may come from another context and are found again here by identifier. One that
        // cannot be found is left out and the others still go in.
        if (attachment->managedObjectContext() != m_context) {
            const QMResult<platform::ManagedObject*> existing = m_context->existingObjectWithID(attachment->objectID());
            attachment = existing ? dynamic_cast<QMAttachment*>(*existing) : nullptr;
            if (!attachment)
                continue;
        }
        attachments.append(attachment);
    }
    m_entry->appendAttachments(attachments);
    // Comes after the append, so that the media the host handed over are placed in the text as
    // well.
    m_entry->embedAllNonEmbeddedAttachmentsInTextAtEnd(true);

    if (QMXPrefs::sharedPrefs().shouldAutomaticallyCreateTagsFromHashtags())
        m_entry->ensureHashtags();
    QMXSessionEvents::trackEntryCreated(m_entry, nullptr, "Menu Bar");
    QMEventTrackingManager::trackEntryCreated(
        m_entry, attachments.isEmpty() ? QMEntryInitialContent::blank : QMEntryInitialContent::attachment);
}

// Returns the saved entry, or null when there is no context or the save failed. By the time it
// returns null for a failed save, the error has been presented and the context reset.
QMEntry* QMXQuickEntryViewController::saveAndPrepareForNewEntry()
{
    if (!m_context)
        return nullptr;
    updateEntry();
    const QMStatus saved = m_context->save();
    if (!saved) {
        QMXLogError("Error saving entry: %@", saved.error().description());
        presentSaveError(saved.error());
        // The reset does not touch the editor, so the user's text is still there for another try,
        // and updateEntry() then makes a new entry for it.
        preserveAndResetContext();
        return nullptr;
    }
    if (const std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel())
        dataModel->notifyGroupProcessesOfInsertion();
    // Held in a local variable because the queued set-up below will point m_entry at a new entry.
    // Queuing it lets openEntry() hand the saved one to its delegate first.
    QMEntry* entry = m_entry;
    // The next composition starts after the caller is done with this one.
    QMetaObject::invokeMethod(
        this, [this] { setupForNewEntryWithAttachments(std::nullopt, QString()); }, Qt::QueuedConnection);
    return entry;
}

void QMXQuickEntryViewController::presentSaveError(const QMError& error)
{
    // A host can supply its own way to show the error, which then replaces the alert entirely.
    if (m_presentError) {
        m_presentError(error);
        return;
    }
    auto* alert = new platform::Alert;
    alert->setMessageText(error.localizedDescription());
    alert->displayForWindow(viewIfLoaded() ? viewIfLoaded()->window() : nullptr);
}

void QMXQuickEntryViewController::preserveAndResetContext()
{
    // The coordinate is copied out as a plain value, since the place object itself does not
    // survive the reset below.
    std::optional<QMLocationCoordinate2D> coordinate;
    if (QMLocation* place = location())
        coordinate = place->coordinate();
    m_location = nullptr;
    m_detachedLocation.reset();
    m_weather = nullptr;
    m_detachedWeather.reset();
    // The reset forgets every object, the entry and the journal among them;
    // the journal is found again by its identifier.
    std::optional<platform::ManagedObjectID> journalID;
    if (m_journal)
        journalID = m_journal->objectID();
    // The pointers are dropped before the reset, so that no member is left pointing at an object
    // the context has forgotten.
    m_journal = nullptr;
    m_entry = nullptr;
    if (m_context) {
        m_context->reset();
        if (journalID) {
            const QMResult<platform::ManagedObject*> existing = m_context->existingObjectWithID(*journalID);
            m_journal = existing ? dynamic_cast<QMJournal*>(*existing) : nullptr;
        }
    }
    // If the journal was not found again this passes null, which selects the default journal as
    // long as there is a context. It also queues the refresh and rebuilds the picker.
    setJournal(m_journal);
    // A known coordinate is used to build the place again, so the entry keeps its position;
    // otherwise the lookup starts over.
    if (coordinate)
        updateLocationForCoordinate(*coordinate);
    else
        startUpdatingLocationAndWeather();
}

// ---- Pop-out ----

void QMXQuickEntryViewController::openEntry()
{
    // The delegate is called before the check for content, so text or media it adds here still
    // count.
    if (m_delegate)
        m_delegate->prepareToOpenEntry();
    // With nothing written and no media, no entry is saved. The application is opened with a
    // request for a new post instead; for a journal named "Travel" the query is journal=Travel.
    if (!quickEntryView()->hasText() && m_quickEntryAttachments.isEmpty()) {
        QUrl url;
        url.setScheme(quillmarkURLScheme);
        url.setHost(QStringLiteral("post"));
        // journalName() returns a "Not Selected" text when there is no journal, so that case is
        // caught here to keep the placeholder out of the query.
        const QString name = m_journal ? journalName() : QString();
        if (!name.isEmpty()) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("journal"), name);
            url.setQuery(query);
        }
        QDesktopServices::openUrl(url);
        closeOrCompleteRequest();
        return;
    }
    // After a failed save the screen stays open, with the error already shown, so the user can try
    // again.
    QMEntry* entry = saveAndPrepareForNewEntry();
    if (!entry)
        return;
    if (m_delegate)
        m_delegate->openEntryInNewWindowForEntry(*this, entry);
    closeOrCompleteRequest();
}

void QMXQuickEntryViewController::closeOrCompleteRequest()
{
    // Where a host has set this hook, ending its request takes the place of closing the window.
    if (m_completeExtensionRequest) {
        m_completeExtensionRequest();
        return;
    }
    if (QWidget* shown = viewIfLoaded())
        shown->window()->close();
}

void QMXQuickEntryViewController::showAlertForPhotoImportProblemForEntryUUID(const QString& entryUUID)
{
    // A call from another thread is queued to the main thread, and the identifier is copied into
    // the block because the caller does not wait.
    if (!onMainThread()) {
        QMetaObject::invokeMethod(
            this, [this, entryUUID] { showAlertForPhotoImportProblemForEntryUUID(entryUUID); }, Qt::QueuedConnection);
        return;
    }
    platform::Alert alert;
    alert.setMessageText(QMXKitLocalizedString(QStringLiteral("There was a problem importing one or more photos."),
        QStringLiteral("Message text for an alert")));
    alert.setInformativeText(QMXKitLocalizedString(
        QStringLiteral("Try editing the entry in the main Quillmark app and import the missing photos there."),
        QStringLiteral("Detail text for an alert.")));
    alert.addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("Button to dismiss the alert")));
    alert.addButton(
        QMXKitLocalizedString(QStringLiteral("Edit Entry"), QStringLiteral("Button to open and edit the entry")));
    // A host's hook may answer in place of the modal alert; it has to return the same button
    // codes.
    const int response = m_runPhotoImportAlert ? m_runPhotoImportAlert(alert) : int(alert.runModal());
    // Buttons are numbered in the order they were added, so the second one is Edit Entry. Adding
    // them in another order would make OK open the entry.
    if (response != platform::AlertSecondButtonReturn)
        return;
    QUrl url;
    url.setScheme(quillmarkURLScheme);
    url.setHost(QStringLiteral("edit"));
    QUrlQuery query;
    // The entry is named by its identifier only; the application that receives the request has to
    // find it.
    query.addQueryItem(QStringLiteral("entryId"), entryUUID);
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}
