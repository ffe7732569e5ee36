// The individual-day page: the day's entries, the activity feed and permission rows in one
// scrolling column.
#include "Quillmark/DayView/QMXIndividualDayViewController.h"

#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "Quillmark/DayView/QMXDayPageAuthorizations.h"
#include "Quillmark/DayView/QMXDayPageEntryCreator.h"
#include "Quillmark/DayView/QMXDaySummarySource.h"
#include "Quillmark/DayView/QMXDayViewColors.h"
#include "Quillmark/DayView/QMXDayViewMapCells.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/DayView/QMXIndividualDayColumns.h"
#include "Quillmark/DayView/QMXIndividualDayLayout.h"
#include "Quillmark/DayView/QMXIndividualDayTexts.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Preferences/QM_PFBlockObserver.h"
#include "core/entities/Preview/QMEditorTextCache.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/AppearanceFollower.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace L = QMXIndividualDayLayout;

namespace {

// Builds and runs the scrolling page for one day. A date, filter or criteria change goes through
// resetDaySummaryBuilder, which fixes the journals and asks the source for a summary; the result
// comes back to deliver, and reloadData then derives the sections, rebuilds the widgets and places
// them, in that order. Section and item indexes are the shared key: the item counts, heights,
// widgets and click handling read the same m_sections and m_daySummary, so a change to one has to
// be matched in the others. Callbacks that may come later hold a weak reference or a QPointer,
// because the page or a row can be gone by then. Clicks go to an installed creator function if
// there is one, otherwise to the built-in action.
bool entriesShown()
{
    return QMXPrefs::sharedPrefs().showEntriesInDayView();
}

// The time of the event and place rows: the locale's short time.
QString shortTime(const QDateTime& date)
{
    QMLocalizedDateFormatter formatter;
    formatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
    return formatter.stringFromDate(date);
}

} // namespace

// One static instance serves every page in the process, so a function installed here affects all
// of them. A member left empty keeps the built-in action, because callers test each one before
// using it.
QMXIndividualDayViewController::Creators& QMXIndividualDayViewController::creators()
{
    static Creators installed;
    return installed;
}

QMXIndividualDayViewController::QMXIndividualDayViewController(QObject* parent)
    : platform::ViewController(parent)
    , m_permissionPrompts(
          [this] { return m_authorizations.get(); }, [this] { refreshDaySummary(); }, [this] { return window(); })
{
    // The shared model may be absent. The context then keeps its initial value until setContext
    // supplies one, which is why the later uses test it.
    if (const auto model = QMDataModel::sharedDataModel())
        m_context = &model->mainContext();
    // The prompts object was given lambdas rather than values: the initialiser list runs before
    // this assignment, and setAuthorizations can replace the pointer later. Each call therefore
    // reads the current object.
    m_authorizations = QMXDayPageAuthorizations::shared();
    m_source = std::make_shared<QMXDaySummarySource>();
    m_entryCreator = std::make_unique<QMXDayPageEntryCreator>();
    // Sections made from empty facts give the counting and layout methods a valid value to read
    // before the first summary arrives.
    m_sections = QMXIndividualDaySections::make({});
}

QMXIndividualDayViewController::~QMXIndividualDayViewController()
{
    *m_alive = false;
    // The authorizations object is shared and can outlive this page, while the observer it holds
    // captures this page's pointer, so the observer is taken off here.
    if (m_authorizations)
        m_authorizations->setLocationStatusObserver(nullptr);
    if (m_header)
        m_header->setDelegate(nullptr);
    // Dropping the handle withdraws a build that has not begun.
    m_daySummaryOperation.reset();
}

void QMXIndividualDayViewController::setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter)
{
    // Only a different filter object starts a rebuild here. Changed criteria inside the same
    // object arrive through the notification observer set up in viewDidLoad.
    if (filter == m_filter)
        return;
    m_filter = std::move(filter);
    resetDaySummaryBuilder();
}

void QMXIndividualDayViewController::setContext(platform::ManagedObjectContext* context)
{
    m_context = context;
    // Before the view is loaded only the pointer is stored, and viewDidLoad makes the observer.
    // Afterwards the observer has to be replaced here, because it was made for the earlier context
    // and m_changeHandler already exists.
    if (isViewLoaded() && m_context) {
        m_entryObserver = std::make_unique<QMEntryObserver>(m_context, m_changeHandler);
    }
}

void QMXIndividualDayViewController::setAuthorizations(std::shared_ptr<QMXDayPageAuthorizations> authorizations)
{
    // The old object is detached before the pointer is overwritten; afterwards there would be no
    // way to reach it, and it would go on calling this page.
    if (m_authorizations)
        m_authorizations->setLocationStatusObserver(nullptr);
    m_authorizations = std::move(authorizations);
    // Without a loaded view no observer is installed yet, as viewDidLoad does that. A null object
    // is accepted: updateSections then leaves the three status facts at their defaults.
    if (m_authorizations && isViewLoaded()) {
        // The weak pointer can be locked only while something still owns m_alive. Once the page's
        // members are destroyed the lock fails and the callback does nothing, so the captured this
        // is not used after that. The other observers in this class use the same pattern.
        std::weak_ptr<bool> alive = m_alive;
        m_authorizations->setLocationStatusObserver([this, alive] {
            if (alive.lock())
                refreshDaySummary();
        });
    }
}

void QMXIndividualDayViewController::setDate(const std::optional<QDateTime>& date)
{
    // Setting the same date again is free of cost; this also covers going from no date to no date,
    // since two empty optionals compare equal.
    if (date == m_date)
        return;
    m_date = date;
    resetDaySummaryBuilder();
}

QWidget* QMXIndividualDayViewController::loadView()
{
    m_scrollArea = new QScrollArea;
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With automatic resizing off, the content widget keeps the size relayout gives it. That
    // method is therefore the one place that decides how far the page scrolls.
    m_scrollArea->setWidgetResizable(false);
    auto* background = new PlainColorView;
    m_content = background;
    m_scrollArea->setWidget(m_content);
    QWidget* viewport = m_scrollArea->viewport();
    // The colours are looked up inside the callback instead of being captured, so each run uses
    // the values of that moment. The viewport gets the same colour as the content, so any part the
    // content doesn't cover looks the same.
    platform::followPalette(m_scrollArea, [background, viewport] {
        background->setColor(QMXDayViewColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
        QPalette palette = viewport->palette();
        palette.setColor(QPalette::Window, QMXDayViewColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
        viewport->setPalette(palette);
    });
    // Qt paints a widget's Window palette colour by itself only when auto-fill is on; without this
    // the palette set above would have no visible effect on the viewport.
    m_scrollArea->viewport()->setAutoFillBackground(true);
    // This filter is how the page learns of a width change: eventFilter answers the viewport's
    // resize event with a relayout.
    m_scrollArea->viewport()->installEventFilter(this);
    return m_scrollArea;
}

void QMXIndividualDayViewController::viewDidLoad()
{
    // The handler must exist before the observer below is made, since the observer receives it. It
    // is kept as a member so that setContext can hand the same one to a new observer.
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    std::weak_ptr<bool> alive = m_alive;
    const auto changed = [this, alive](QMEntryChangeHandler::Entry* entry) {
        // The cast gives null for an object that isn't a QMEntry, and entryChanged returns at once
        // on null, so other kinds of object are ignored.
        if (alive.lock())
            entryChanged(dynamic_cast<QMEntry*>(entry));
    };
    // The list of changed properties is dropped: a change to any of them is treated alike, and
    // entryChanged decides by the day alone whether to refresh.
    m_changeHandler->entryWasChanged
        = [changed](QMEntryChangeHandler::Entry* entry, const QStringList&) { changed(entry); };
    m_changeHandler->entryWasDeleted = changed;
    m_changeHandler->entryWasInserted = changed;
    // Without a context there is no height generator, and heightForItem then answers 0 for entry
    // cards. The text cache is made first because the generator takes it, and the cards are given
    // the same cache.
    if (m_context) {
        m_entryObserver = std::make_unique<QMEntryObserver>(m_context, m_changeHandler);
        m_textCache = std::make_shared<QMEditorTextCache>(m_context);
        m_heightGenerator = std::make_unique<QMXMultiEntryHeightGenerator>(
            nullptr, m_textCache, QMXMultipleEntryViewItem::itemIdentifier());
    }

    auto& center = platform::NotificationCenter::defaultCenter();
    // Changed criteria can mean other journals, so this goes through resetDaySummaryBuilder. A
    // plain refresh would reuse the journals stored earlier.
    m_criteriaObserver = center.addObserver(
        QMFilteredEntriesCriteriaChangedNotification, nullptr, {}, [this, alive](const platform::Notification&) {
            if (alive.lock())
                resetDaySummaryBuilder();
        });
    m_revealObserver
        = center.addObserver(revealedEntriesUpdated, nullptr, {}, [this, alive](const platform::Notification&) {
              if (alive.lock())
                  reloadVisibleCells();
          });
    if (m_authorizations)
        m_authorizations->setLocationStatusObserver([this, alive] {
            if (alive.lock())
                refreshDaySummary();
        });

    // The header is a child of the content widget but is not listed in m_items, so it survives
    // each rebuild and is only updated and moved.
    m_header = new QMXDayViewSectionHeaderView(m_content);
    m_header->setDelegate(this);
    // Shows whatever is known now. If a summary was delivered before the view loaded, deliver had
    // already stored it, and this call turns it into widgets.
    reloadData();
}

void QMXIndividualDayViewController::viewWillAppear()
{
    std::weak_ptr<bool> alive = m_alive;
    // This observer is what redraws the page after sectionHeaderToggleEntries, which only writes
    // the preference. Assigning to the same member on each appearance replaces the earlier
    // observer instead of adding another.
    m_prefObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("showEntriesInDayView"), [this, alive](QMPrefsAbstract*, const QString&) {
            if (alive.lock())
                reloadData();
        });
}

bool QMXIndividualDayViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is handled without returning, so the event still reaches the base class and the
    // scroll area does its own work.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        relayout();
    if (event->type() == QEvent::MouseButtonRelease && !m_items.isEmpty()) {
        const int entries = m_sections.indexOfSection(SectionType::entries);
        // The extra bounds cover a page without an entries section and a moment when m_items holds
        // fewer sections than m_sections. Only entry cards are matched here; the permission and
        // feed rows report clicks through their own signal.
        for (int item = 0; entries >= 0 && entries < m_items.size() && item < m_items[entries].size(); ++item) {
            QWidget* card = m_items[entries][item];
            auto* widget = qobject_cast<QWidget*>(watched);
            // The event may come from the card itself or from a label deep inside it, so ancestors
            // count too. A null card is possible, because makeItem may return null and the slot is
            // kept.
            if (card && widget && (widget == card || card->isAncestorOf(widget))) {
                didSelectItem(entries, item);
                // Returning true stops the release event here, so it isn't passed on to the widget
                // that was clicked. The loop also must not go on, since the click may have led to
                // the cards being rebuilt.
                return true;
            }
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

// ---- Building ----

void QMXIndividualDayViewController::resetDaySummaryBuilder()
{
    // No date means nothing to build, so m_hasBuilder isn't set and refreshDaySummary has nothing
    // to repeat.
    if (!m_date)
        return;
    std::optional<QSet<QMJournal*>> journals;
    if (m_filter && m_filter->criteria()) {
        const auto& criteria = m_filter->criteria();
        const auto chosen = criteria->journals();
        // Journals chosen in the filter win. Only when none are chosen, or the chosen set is
        // empty, does the shared-journals setting count, and then the visible personal journals
        // are used. If neither applies, the optional stays empty, which is different from passing
        // an empty set.
        if (chosen && !chosen->isEmpty()) {
            journals = *chosen;
        } else if (criteria->sharedJournalsEntriesFilter() == 1 && m_context) {
            const QList<QMJournal*> personal = QMJournal::allVisiblePersonalJournals(*m_context);
            journals = QSet<QMJournal*>(personal.begin(), personal.end());
        }
    }
    // The set is stored so that refreshDaySummary can ask again for the same journals after an
    // entry or a permission changes, without reading the filter.
    m_pendingJournals = journals;
    m_hasBuilder = true;
    refreshDaySummary();
}

void QMXIndividualDayViewController::refreshDaySummary()
{
    // Refreshes can be asked for by observers before any date was set; m_hasBuilder keeps those
    // from starting a build with journals that were never worked out.
    if (!m_hasBuilder || !m_date || !m_source)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // Assigning the new handle drops the previous one, so an earlier build that hasn't begun is
    // withdrawn. Several quick changes therefore needn't each cost a full build.
    m_daySummaryOperation = m_source->build(
        *m_date, m_pendingJournals, m_context, [this, alive](std::shared_ptr<const QMXIndividualDayData> data) {
            if (alive.lock())
                deliver(std::move(data));
        });
}

void QMXIndividualDayViewController::deliver(std::shared_ptr<const QMXIndividualDayData> data)
{
    // The summary is replaced before the reload because the counts, heights and cells are all read
    // from m_daySummary. The widgets made from the old summary are deleted in that same reload.
    m_daySummary = std::move(data);
    ++m_deliveredCount;
    reloadData();
}

void QMXIndividualDayViewController::updateSections()
{
    QMXIndividualDaySections::Facts facts;
    // Without a summary the counts keep their defaults, while the permission states below are
    // still filled in, so the sections can be worked out before any day data has arrived.
    if (m_daySummary) {
        facts.mediaCount = m_daySummary->mediaCount;
        facts.visitCount = int(m_daySummary->visits.size());
        facts.eventCount = int(m_daySummary->events.size());
        facts.onThisDayCount = int(m_daySummary->onThisDayEntries.size());
        // An entry with a location can make the day mappable even when there are no visits. This
        // uses the same list as the places cell, so the decision to show the row and its content
        // agree.
        facts.hasMappablePlaces = !mapAnnotations().isEmpty();
    }
    if (m_authorizations) {
        facts.photoStatus = m_authorizations->photoStatus();
        facts.locationStatus = m_authorizations->locationStatus();
        facts.calendarStatus = m_authorizations->calendarStatus();
    }
    m_sections = QMXIndividualDaySections::make(facts);
}

int QMXIndividualDayViewController::numberOfItemsInSection(int section) const
{
    // Guards against an index from an earlier set of sections; such a section simply counts as
    // empty.
    if (section < 0 || section >= m_sections.sections.size())
        return 0;
    switch (m_sections.sections[section]) {
    case SectionType::entries:
        // Hiding entries makes the count 0 but leaves the section in place, so its header, with
        // the toggle to bring them back, still gets laid out. The header's own number comes from
        // the summary and isn't affected.
        return m_daySummary && entriesShown() ? int(m_daySummary->entries.size()) : 0;
    case SectionType::activityFeed:
        return int(m_sections.feedItems.size());
    case SectionType::permissions:
        return int(m_sections.permissionsItems.size());
    }
    return 0;
}

QMXDayViewAnnotations QMXIndividualDayViewController::mapAnnotations() const
{
    QMXDayViewAnnotations annotations;
    if (!m_daySummary)
        return annotations;
    // Visits are added first, then entries. A visit without a coordinate adds no pin, so 3 visits
    // of which 1 has no coordinate, plus 1 entry with a location, give 3 annotations.
    for (const QMXDayPagePlace& visit : m_daySummary->visits) {
        if (visit.coordinate)
            annotations.append(std::make_shared<QMXDayViewLocationAnnotation>(*visit.coordinate));
    }
    for (QMEntry* entry : m_daySummary->entries) {
        QMLocation* location = entry->location();
        // Latitude and longitude are each optional and are dereferenced below, so both must be
        // present. A location at null island is skipped as well, since it would put a pin where
        // the entry wasn't written.
        if (!location || location->isNullIsland() || !location->latitude() || !location->longitude())
            continue;
        QMJournal* journal = entry->journal();
        QColor color = journal ? journal->color() : QColor();
        // Covers both an entry without a journal and a journal whose colour isn't valid, so each
        // pin has a colour to draw with.
        if (!color.isValid())
            color = qmi_quillmarkBlue();
        annotations.append(std::make_shared<QMXDayViewEntryAnnotation>(
            QMXCoordinate { *location->latitude(), *location->longitude() }, color, true));
    }
    return annotations;
}

QString QMXIndividualDayViewController::onThisDayDescription() const
{
    if (!m_daySummary || !m_date)
        return {};
    const auto& entries = m_daySummary->onThisDayEntries;
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    // The first and last elements stand for the two ends of the year range, so this relies on the
    // list being in date order. With entries from 2019, 2021 and 2023 the dates passed on are
    // those of 2019 and 2023.
    if (!entries.isEmpty()) {
        const QDateTime firstDate = entries.first()->sortingDate();
        const QDateTime lastDate = entries.last()->sortingDate();
        // The two dates are set together or not at all: the text adds its year range only when
        // both are known, and one invalid date would spoil it.
        if (firstDate.isValid() && lastDate.isValid()) {
            first = firstDate;
            last = lastDate;
        }
    }
    return QMXOnThisDayDescription(m_date, int(entries.size()), first, last);
}

double QMXIndividualDayViewController::heightForItem(int section, int item, double width) const
{
    if (section < 0 || section >= m_sections.sections.size())
        return 0;
    switch (m_sections.sections[section]) {
    case SectionType::entries: {
        // Layout may ask for an item the current summary doesn't have; a height of 0 keeps the
        // list from being read out of range.
        if (!m_daySummary || item >= m_daySummary->entries.size())
            return 0;
        // Measured on the one shared sizing card.
        return m_heightGenerator ? m_heightGenerator->heightForEntry(m_daySummary->entries[item], width) : 0;
    }
    case SectionType::activityFeed: {
        if (item >= m_sections.feedItems.size())
            return 0;
        switch (m_sections.feedItems[item]) {
        case ActivityFeedType::media:
            return L::mediaItemHeight(width);
        case ActivityFeedType::places:
            // The two arguments are the same conditions makePlacesCell uses to show the map and
            // the details. If one side changes alone, the cell's content no longer fits its
            // measured height.
            return L::placesItemHeight(
                width, !mapAnnotations().isEmpty(), m_daySummary ? m_daySummary->locatedVisitCount() : 0);
        case ActivityFeedType::events:
            // An empty optional means no summary is there yet, while 0 means the day was read and
            // has no events; the layout can tell the two apart.
            return L::eventsItemHeight(
                width, m_daySummary ? std::optional<int>(int(m_daySummary->events.size())) : std::nullopt);
        case ActivityFeedType::onThisDay:
            // The row is measured with the same text that makeFeedCell puts into it, so a longer
            // sentence gets the height it needs.
            return L::onThisDayItemHeight(width, onThisDayDescription());
        }
        return 0;
    }
    case SectionType::permissions:
        if (item >= m_sections.permissionsItems.size())
            return 0;
        return L::permissionItemHeight(width, m_sections.permissionsItems[item]);
    }
    return 0;
}

// ---- Showing ----

void QMXIndividualDayViewController::reloadData()
{
    // The sections are updated even when no view is loaded, so the counts are right from the
    // start. This must come before rebuildItems, which walks m_sections to decide what to create.
    updateSections();
    if (!isViewLoaded() || !m_content)
        return;
    // Widgets first, positions second: relayout looks up each widget in m_items and would
    // otherwise place the old ones.
    rebuildItems();
    relayout();
}

void QMXIndividualDayViewController::reloadVisibleCells()
{
    // Every item is a live widget; only the entry cards depend on what is
    // revealed, and they are rebuilt with the page.
    reloadData();
}

void QMXIndividualDayViewController::rebuildItems()
{
    // All items are deleted and made anew, so a widget pointer taken before a reload must not be
    // used after it. Code that waits for something, such as loading images, holds a QPointer for
    // this reason.
    for (const auto& items : m_items)
        qDeleteAll(items);
    m_items.clear();
    // The card objects are separate from the views in m_items: the views went with the items
    // above, and their controllers go here.
    qDeleteAll(m_entryCards);
    m_entryCards.clear();
    for (int section = 0; section < numberOfSections(); ++section) {
        QList<QWidget*> items;
        for (int item = 0; item < numberOfItemsInSection(section); ++item) {
            QWidget* widget = makeItem(section, item);
            if (widget)
                widget->show();
            // A null widget is appended too. Leaving it out would shift the later items, and their
            // index would no longer match the one used for heights and clicks.
            items.append(widget);
        }
        m_items.append(items);
    }
    if (m_header) {
        m_header->setDelegate(this);
        // The number shown is that of the day's entries in the summary, whether or not the cards
        // are hidden at the moment.
        m_header->setEntryCount(m_daySummary ? int(m_daySummary->entries.size()) : 0);
        m_header->updateCountLabel();
        m_header->updateAccessory();
        m_header->show();
    }
}

QWidget* QMXIndividualDayViewController::itemWidget(int section, int item) const
{
    // Returns null for any index outside the built items, so callers can use it without checking
    // first; relayout skips such an item and didSelectItem falls back to another anchor.
    if (section < 0 || section >= m_items.size() || item < 0 || item >= m_items[section].size())
        return nullptr;
    return m_items[section][item];
}

void QMXIndividualDayViewController::relayout()
{
    // A resize can reach this before the content exists, so both pointers are tested.
    if (!m_scrollArea || !m_content)
        return;
    const int containerWidth = m_scrollArea->viewport()->width();
    const double usable = L::usableWidth(containerWidth);
    double y = 0;
    const int sectionCount = numberOfSections();
    for (int section = 0; section < sectionCount; ++section) {
        const SectionType type = m_sections.sections[section];
        // The last section is told apart because its insets may differ from those of a section
        // with another one below it.
        const QMargins insets = L::sectionInsets(type, section == sectionCount - 1);
        y += insets.top();
        if (L::sectionHasHeader(type) && m_header) {
            // On a very narrow viewport the insets can exceed the width, for example 20 wide with
            // 15 on each side; the width then becomes 0 instead of -10.
            m_header->setGeometry(insets.left(), int(y), std::max(0, containerWidth - insets.left() - insets.right()),
                L::entriesHeaderHeight);
            y += L::entriesHeaderHeight;
        }
        const int count = numberOfItemsInSection(section);
        // Heights are asked for through the callback because the column width is decided inside
        // frames, and an item's height depends on that width.
        const QList<QRectF> frames = QMXIndividualDayColumns::frames(
            count, usable, [this, section](int item, double width) { return heightForItem(section, item, width); });
        // A section without a header starts one spacing below the last.
        const double top = y + (L::sectionHasHeader(type) ? L::itemSpacing : (section > 0 ? L::itemSpacing : 0));
        // Starting from y means an empty section adds no item spacing, only its bottom inset. As
        // an example, with y at 100 after the header, a spacing of 8 and one item 50 high, the top
        // is 108 and the bottom 158; with no items the bottom stays 100.
        double bottom = y;
        for (int item = 0; item < frames.size(); ++item) {
            const QRectF frame = frames[item].translated(insets.left(), top);
            // The frames are fractional and widgets need whole pixels. The aligned rectangle is
            // the smallest one enclosing the frame, so an item may grow by a pixel but isn't cut
            // off.
            if (QWidget* widget = itemWidget(section, item))
                widget->setGeometry(frame.toAlignedRect());
            // With several columns the last item isn't necessarily the lowest, so the section ends
            // at the largest bottom found.
            bottom = std::max(bottom, frame.bottom());
        }
        y = bottom + insets.bottom();
    }
    // The height is rounded up so the last row isn't clipped, and is at least that of the
    // viewport: content of 812.3 in a viewport of 600 gives 813, and in one of 900 gives 900.
    m_content->resize(containerWidth, std::max(int(std::ceil(y)), m_scrollArea->viewport()->height()));
}

QWidget* QMXIndividualDayViewController::makeItem(int section, int item)
{
    const SectionType type = m_sections.sections[section];
    if (type == SectionType::entries)
        return makeEntryCard(item);
    if (type == SectionType::permissions)
        return makePermissionRow(section, item);
    return makeFeedCell(section, item);
}

QWidget* QMXIndividualDayViewController::makeEntryCard(int item)
{
    if (!m_daySummary || item >= m_daySummary->entries.size())
        return nullptr;
    auto* card = new QMXMultipleEntryViewItem(this);
    card->setTextCache(m_textCache);
    // The entry is set before the observer and display updates, which work on the represented
    // object.
    card->setRepresentedObject(QVariant::fromValue(m_daySummary->entries[item]));
    card->updateEntryObserver();
    card->updateEntryDisplay();
    const auto journals = m_filter && m_filter->criteria() ? m_filter->criteria()->journals() : std::nullopt;
    // Without chosen journals the count is 0, the same as for an empty selection.
    card->setSelectedJournalsCount(journals ? journals->size() : 0);
    m_entryCards.append(card);
    QWidget* view = card->view();
    view->setParent(m_content);
    // The card's parts are read-only; a click anywhere on it opens it.
    view->installEventFilter(this);
    // Qt sends a mouse event to the innermost widget first, so a filter on the card alone could
    // miss a click on a label that handles it. This runs after updateEntryDisplay so that children
    // made by it are included; children added later would not be.
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
    view->setProperty("qmDayEntryItem", item);
    return view;
}

QWidget* QMXIndividualDayViewController::makePermissionRow(int section, int item)
{
    auto* cell = new QMXDayViewMultilineDisclosureCell(m_content);
    const PermissionsType permission = m_sections.permissionsItems[item];
    m_permissionPrompts.configureRow(cell, permission);
    // The captured indexes stay right because a change of sections goes through reloadData, which
    // deletes this row and makes a new one.
    connect(cell, &QMXDayViewItem::clicked, this, [this, section, item] { didSelectItem(section, item); });
    return cell;
}

QWidget* QMXIndividualDayViewController::makeFeedCell(int section, int item)
{
    const ActivityFeedType feed = m_sections.feedItems[item];
    const QMXDayItemKind kind = QMXDayItemKindFor(feed);
    QMXDayViewItem* cell = nullptr;
    switch (feed) {
    case ActivityFeedType::media:
        cell = makeMediaCell();
        // No media cell means no item: null goes back to rebuildItems, which keeps an empty slot.
        // Returning here also keeps the shared set-up below from using a null cell.
        if (!cell)
            return nullptr;
        break;
    case ActivityFeedType::places:
        cell = makePlacesCell();
        break;
    case ActivityFeedType::events:
        cell = makeEventsCell();
        break;
    case ActivityFeedType::onThisDay: {
        auto* row = new QMXDayViewMultilineDisclosureCell(m_content);
        // This row has no disclosure cell of its own type; it reuses the multiline row of the
        // permissions and fills in its description.
        row->descriptionLabel()->setText(onThisDayDescription());
        row->updatePermission(true);
        cell = row;
        break;
    }
    }
    // The title, icon and click are set once for all kinds, so each case above must leave a cell
    // behind.
    cell->setHeaderTitle(QMXDayItemTitleFor(kind).title);
    cell->setHeaderIconNamed(QMXDayItemIconName(kind));
    connect(cell, &QMXDayViewItem::clicked, this, [this, section, item] { didSelectItem(section, item); });
    return cell;
}

QMXDayViewItem* QMXIndividualDayViewController::makeMediaCell()
{
    QMXDayViewMediaCell* media = QMXMakeDayViewMediaCell(m_daySummary ? m_daySummary->mediaCount : 0, m_content);
    if (!media)
        return nullptr;
    // The text shows the full number of media, so a day with 12 gives "+ 12".
    media->countLabel()->setText(QStringLiteral("+ ") + QString::number(m_daySummary->mediaCount));
    // The cell starts in its state without images, and the callback below fills it in when they
    // have loaded.
    media->showImages(std::nullopt);
    if (m_daySummary->onImagesLoaded) {
        // A reload can delete this cell while its images are still loading. The QPointer turns
        // null in that case and the late result is dropped.
        QPointer<QMXDayViewMediaCell> guarded(media);
        m_daySummary->onImagesLoaded([guarded](const QList<QImage>& images) {
            if (guarded)
                guarded->showImages(images);
        });
    }
    return media;
}

QMXDayViewItem* QMXIndividualDayViewController::makePlacesCell()
{
    auto* places = new QMXDayViewMapCell(m_content);
    const QMXDayViewAnnotations annotations = mapAnnotations();
    places->setAnnotations(annotations);
    places->reloadAnnotations();
    if (m_daySummary) {
        for (const QMXDayPagePlace& visit : m_daySummary->visits) {
            // Only visits with a usable place get a row, as the measured
            // height counts them.
            if (!visit.coordinate)
                continue;
            QString time;
            if (visit.arrivalDate && m_date) {
                // A visit that began the day before shows midnight.
                const QDateTime startOfDay = QMCalendar::current().startOfDay(*m_date);
                // Taking the later of the two times does the clamping: for June 3, an arrival at
                // 22:30 on June 2 is shown as 00:00, and one at 09:15 on June 3 stays 09:15.
                // Without an arrival date the time stays empty and the row still appears.
                time = shortTime(std::max(*visit.arrivalDate, startOfDay));
            }
            places->verticalStackView()->addWidget(QMXMakeDayViewTimeRow(time, visit.addressText, places));
        }
    }
    // The map and the details are switched separately: a day with only located entries shows a map
    // without rows. Both conditions must stay equal to those in heightForItem.
    places->setDetailsVisible(m_daySummary && m_daySummary->locatedVisitCount() > 0);
    places->setMapVisible(!annotations.isEmpty());
    return places;
}

QMXDayViewItem* QMXIndividualDayViewController::makeEventsCell()
{
    auto* events = new QMXDayViewMulticolumnDisclosureCell(m_content);
    events->verticalStackView()->setSpacing(4);
    if (m_daySummary) {
        for (const QMXDayPageEvent& event : m_daySummary->events) {
            // An all-day event, or one without a start, has no time to show, so a dash stands in
            // its place and the row keeps its time column.
            const QString time = event.isAllDay || !event.startDate ? QStringLiteral("-") : shortTime(*event.startDate);
            events->verticalStackView()->addWidget(QMXMakeDayViewTimeRow(time, event.title, events));
        }
    }
    return events;
}

// ---- Clicks ----

void QMXIndividualDayViewController::didSelectItem(int section, int item)
{
    if (section < 0 || section >= m_sections.sections.size())
        return;
    // The menus and pickers need a widget to attach to. If the item has none, the scroll area
    // serves instead.
    QWidget* anchor = itemWidget(section, item);
    if (!anchor)
        anchor = m_scrollArea;
    auto& installed = creators();
    switch (m_sections.sections[section]) {
    case SectionType::entries: {
        if (!m_daySummary || item >= m_daySummary->entries.size())
            return;
        QMEntry* entry = m_daySummary->entries[item];
        auto& concealed = QMConcealedJournalsManager::shared();
        // The first click on a concealed entry only reveals it and stops there. A later click
        // opens it, once the manager says it may be shown.
        if (!concealed.shouldRevealEntry(entry)) {
            concealed.temporarilyRevealEntry(entry);
            return;
        }
        if (installed.openEntry)
            installed.openEntry(entry);
        else
            QMXWindowManager::shared().showSinglePaneWindowForEntry(entry);
        return;
    }
    case SectionType::activityFeed: {
        if (item >= m_sections.feedItems.size())
            return;
        switch (m_sections.feedItems[item]) {
        case ActivityFeedType::media:
            // The page itself is passed along with the anchor, so an installed function can read
            // the day from it; without one, the page's own picker is used.
            if (installed.showPhotoPicker)
                installed.showPhotoPicker(*this, anchor);
            else
                showDayPhotoPicker(anchor);
            return;
        case ActivityFeedType::places:
            if (installed.showVisitsMenu)
                installed.showVisitsMenu(*this, anchor);
            else
                entryCreator().showVisitsMenu(anchor);
            return;
        case ActivityFeedType::events:
            if (installed.showEventsMenu)
                installed.showEventsMenu(*this, anchor);
            else
                entryCreator().showEventsMenu(anchor);
            return;
        case ActivityFeedType::onThisDay: {
            // All three are needed: the day to look up, the filter whose selection is changed, and
            // the context to query. If one is missing the click does nothing.
            if (!m_date || !m_filter || !m_context)
                return;
            const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_filter);
            if (!selection)
                return;
            QMTodayEntriesManager manager(*m_context);
            // The entries are queried afresh instead of being taken from the summary, and the day
            // is given to the selection as a wall-clock date in the system's time zone.
            const QList<QMEntry*> entries = manager.allEntriesFromAllYearsOnDay(*m_date);
            selection->selectEntriesForOnThisDay(entries, QMWallClockDate(*m_date, QTimeZone::systemTimeZone()));
            return;
        }
        }
        return;
    }
    case SectionType::permissions:
        // Asking for access is left to the prompts object, which reads the current authorizations
        // and calls refreshDaySummary through the lambdas it was given in the constructor.
        if (item < m_sections.permissionsItems.size())
            m_permissionPrompts.rowClicked(m_sections.permissionsItems[item]);
        return;
    }
}

QMXDayPageEntryCreator& QMXIndividualDayViewController::entryCreator()
{
    // One creator object is kept and brought up to date on each call. Callers should therefore go
    // through this method each time instead of using m_entryCreator, whose fields may still
    // describe an earlier day or filter.
    QMXDayPageEntryCreator& creator = *m_entryCreator;
    creator.context = m_context;
    creator.date = m_date;
    creator.journal = m_journal;
    // Cleared first because the list is filled only if the filter names journals; otherwise those
    // of an earlier filter would stay in use.
    creator.filterJournals.clear();
    if (m_filter && m_filter->criteria())
        if (const auto journals = m_filter->criteria()->journals())
            creator.filterJournals = QList<QMJournal*>(journals->begin(), journals->end());
    creator.view = viewIfLoaded();
    // Null when no summary has arrived, which showDayPhotoPicker tests for before it reads the
    // media.
    creator.daySummary = m_daySummary ? QMXDaySummarySource::summaryOf(*m_daySummary) : nullptr;
    if (creators().openEntry)
        creator.openEntry = creators().openEntry;
    return creator;
}

// ---- Header delegate ----

void QMXIndividualDayViewController::sectionHeaderToggleEntries()
{
    // The preference's observer reloads the page.
    QMXPrefs::sharedPrefs().setShowEntriesInDayView(!entriesShown());
}

void QMXIndividualDayViewController::sectionHeaderCreateEntry()
{
    // The installed function gets the page and takes over completely; the built-in creator isn't
    // even updated in that case.
    if (creators().newEntryForDay)
        creators().newEntryForDay(*this);
    else
        entryCreator().newEntryForDay();
}

bool QMXIndividualDayViewController::sectionHeaderShowsEntries()
{
    return entriesShown();
}

// ---- Changes ----

void QMXIndividualDayViewController::entryChanged(QMEntry* entry)
{
    if (!entry || !m_date)
        return;
    // Membership is tested first, so an entry already on the page causes a refresh even if its
    // date was just moved to another day. Without this it would stay on the old page.
    const bool shown = m_daySummary && m_daySummary->entries.contains(entry);
    bool sameDay = false;
    if (!shown) {
        // For an entry not on the page, the day decides: its wall-clock date is compared with the
        // page's date in the system's time zone. An entry without such a date is left alone.
        if (const auto wallClock = entry->wallClockDate())
            sameDay = wallClock->isSameDayAsDate(QMWallClockDate(*m_date, QTimeZone::systemTimeZone()));
    }
    if (shown || sameDay)
        refreshDaySummary();
}

QWidget* QMXIndividualDayViewController::window() const
{
    // Uses viewIfLoaded so that asking for the window doesn't load the view. The cast is needed
    // because this method is const, and the result is null before loading.
    QWidget* view = const_cast<QMXIndividualDayViewController*>(this)->viewIfLoaded();
    return view ? view->window() : nullptr;
}

void QMXIndividualDayViewController::showDayPhotoPicker(QWidget* anchor)
{
    QMXDayPageEntryCreator& creator = entryCreator();
    // Without a summary or media there is nothing to pick from, so no empty popover is opened.
    if (!creator.daySummary || creator.daySummary->mediaAssets.isEmpty())
        return;
    // The list is copied into the callback, because the creator's summary can be replaced by
    // another call to entryCreator while the pictures load.
    const QList<platform::PhotoAsset> assets = creator.daySummary->mediaAssets;
    QPointer<QMXIndividualDayViewController> page(this);
    QPointer<QWidget> sender(anchor);
    creator.loadMediaImages([page, sender, assets](const QList<QImage>& images) {
        // The page or its row may have gone while the pictures loaded.
        if (!page || !sender || images.size() != assets.size())
            return;
        // A picker still open from an earlier click is closed first, so the page has one at a
        // time.
        if (page->m_photoPicker)
            page->m_photoPicker->close();
        auto* picker = new QMXPopoverPhotoPicker(page);
        // The marks on photos already added count in the page's own store.
        picker->pickerController()->context = page->m_context;
        picker->setImageAssets(assets);
        picker->setImages(images);
        picker->setBehavior(platform::Popover::Behavior::Transient);
        // The page's entry maker takes the chosen photo while the page lives.
        picker->setPopoverPhotoDelegate(
            std::make_shared<QMXPopoverPhotoPickerChoiceDelegate>([page](const platform::PhotoAsset& asset) {
                // entryCreator is called at the moment of choice, not when the picker opens, so
                // the new entry uses the page's date, journal and context as they are then.
                if (page)
                    page->entryCreator().newEntryFromAsset(asset);
            }));
        // The picker removes itself after closing. The deletion is deferred because the object is
        // still sending its signal at that point.
        QObject::connect(picker, &platform::Popover::didClose, picker, &QObject::deleteLater);
        page->m_photoPicker = picker;
        picker->show(QRect(), sender, platform::Popover::Edge::Right);
    });
}
