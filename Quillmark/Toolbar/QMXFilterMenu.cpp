// The filter menu: building its items, toggling each filter straight in the window filter's
// criteria, and "Clear All Filters".
#include "Quillmark/Toolbar/QMXFilterMenu.h"

#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesYearCounts.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/ui/CommandRouter.h"

#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimeZone>

namespace {
// Presents the criteria of one shared results controller as checkable menu items, and writes each
// choice straight back to those criteria. An item carries a selector string, and a handler
// registered under the same string does the work, so the two must agree. Check marks are derived
// from the criteria, which are the only record of what is filtered. Places and tags open popovers
// that hold the criteria themselves and can outlive the menu. The year submenu takes its rows from
// a counter over two further controllers derived from the same criteria.
const char* const kRawValues[] = { "search", "photo", "audio", "video", "pdf", "region", "place", "favorite", "tag",
    "untagged", "publish", "date", "checklist", "send", "music", "onThisDay", "activity" };
}

namespace {
// Draws one item's title in its own colour: menus give items no colour of
// their own.
class ColoredItemStyle final : public QProxyStyle {
public:
    ColoredItemStyle(QString title, QColor color)
        : m_title(std::move(title))
        , m_color(std::move(color))
    {
    }
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // The item is recognised by its text, so another item of this menu with the same title
        // would be coloured as well. A selected item is left to the base style, which keeps its
        // highlight colours readable.
        if (element == CE_MenuItem && item && item->text == m_title && !(item->state & State_Selected)) {
            QStyleOptionMenuItem colored(*item);
            // Base styles differ in which of these roles they use for menu text, so all three get
            // the colour. The change is made on a copy because the option passed in is const.
            colored.palette.setColor(QPalette::Text, m_color);
            colored.palette.setColor(QPalette::WindowText, m_color);
            colored.palette.setColor(QPalette::ButtonText, m_color);
            QProxyStyle::drawControl(element, &colored, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    QString m_title;
    QColor m_color;
};
}

QString filterMenuItemsRawValue(FilterMenuItems item)
{
    // The enum value is used as an index, so the table must keep the order of FilterMenuItems:
    // value 5 gives "region" and value 16 gives "activity". There is no range check; a new enum
    // value needs its string at the same position.
    return QString::fromLatin1(kRawValues[int(item)]);
}

// The inverse of filterMenuItemsRawValue: the position of the matching string becomes the enum
// value. The match is exact and case-sensitive, so "pdf" is found while "PDF" or an empty string
// gives nullopt.
std::optional<FilterMenuItems> filterMenuItemsFromRawValue(const QString& rawValue)
{
    for (int i = 0; i < int(std::size(kRawValues)); ++i) {
        if (rawValue == QLatin1String(kRawValues[i]))
            return FilterMenuItems(i);
    }
    return std::nullopt;
}

QMXFilterMenu::QMXFilterMenu(std::shared_ptr<QMFilteredEntriesResultsController> filter, QWidget* view)
    : QMenu(QString())
    , m_filter(std::move(filter))
    , m_view(view)
{
    // The items must exist before updateItemStates can check them, since it skips those it doesn't
    // find. Until setUpYearCounter has run, dataInYearPickerMenu answers with no rows.
    buildItems();
    setUpYearCounter();
    updateItemStates();
}

QMXFilterMenu::~QMXFilterMenu() = default;

// The title is the untranslated key; it is localized here. The action is also entered in the map
// through which updateItemStates finds it, so an item added by other means has to be inserted
// there separately, as the two submenus are.
QAction* QMXFilterMenu::addItem(FilterMenuItems item, const QString& title, const QString& selector)
{
    QAction* action
        = platform::CommandRouter::makeCommandAction(selector, QMMainLocalizedString(title), {}, this, this);
    action->setCheckable(true);
    addAction(action);
    m_filterMenuItems.insert(item, action);
    return action;
}

// Makes a handler that flips one boolean of the criteria through a pair of member pointers. The
// new value comes from the criteria and not from the action's check mark, so a stale mark can't
// invert the result. An event is tracked only when the filter goes on, and only if a type was
// given.
void QMXFilterMenu::registerToggle(const QString& selector, bool (QMFilteredEntriesCriteria::*read)() const,
    void (QMFilteredEntriesCriteria::*write)(bool), std::optional<QMFilterType> type)
{
    registerAction(selector, [this, read, write, type](const platform::ActionSender&) {
        auto& criteria = *m_filter->criteria();
        const bool on = !(criteria.*read)();
        (criteria.*write)(on);
        if (on && type)
            QMEventTrackingManager::trackFilterApplied(*type);
    });
}

void QMXFilterMenu::buildItems()
{
    using C = QMFilteredEntriesCriteria;
    QAction* header = addAction(QMMainLocalizedString(QStringLiteral("Filter by:")));
    header->setEnabled(false);

    addItem(FilterMenuItems::photo, QStringLiteral("Photo"), QStringLiteral("photoFilterMenuItemAction"));
    registerToggle(QStringLiteral("photoFilterMenuItemAction"), &C::hasPhoto, &C::setHasPhoto, QMFilterType::photo);
    addItem(FilterMenuItems::audio, QStringLiteral("Audio"), QStringLiteral("audioFilterMenuItemAction"));
    registerToggle(QStringLiteral("audioFilterMenuItemAction"), &C::hasAudio, &C::setHasAudio, QMFilterType::audio);
    addItem(FilterMenuItems::video, QStringLiteral("Video"), QStringLiteral("videoFilterMenuItemAction"));
    registerToggle(QStringLiteral("videoFilterMenuItemAction"), &C::hasVideo, &C::setHasVideo, QMFilterType::video);
    addItem(FilterMenuItems::pdf, QStringLiteral("PDF"), QStringLiteral("pdfFilterMenuItemAction"));
    registerToggle(QStringLiteral("pdfFilterMenuItemAction"), &C::hasPDF, &C::setHasPDF, QMFilterType::pdf);

    addItem(FilterMenuItems::region, QStringLiteral("Region"), QStringLiteral("regionFilterMenuItemAction"));
    // This item can only remove a region, not choose one, which is why updateItemStates hides it
    // while no region is set.
    registerAction(QStringLiteral("regionFilterMenuItemAction"),
        [this](const platform::ActionSender&) { m_filter->criteria()->clearRegion(); });
    addItem(FilterMenuItems::place, QStringLiteral("Place"), QStringLiteral("placeFilterMenuItemAction"));
    registerAction(QStringLiteral("placeFilterMenuItemAction"),
        [this](const platform::ActionSender&) { placeFilterMenuItemAction(); });

    addItem(FilterMenuItems::favorite, QStringLiteral("Favorite"), QStringLiteral("favoriteFilterMenuItemAction"));
    registerToggle(QStringLiteral("favoriteFilterMenuItemAction"), &C::starred, &C::setStarred, QMFilterType::favorite);
    addItem(FilterMenuItems::tag, QStringLiteral("Tags"), QStringLiteral("tagsFilterMenuItemAction"));
    registerAction(QStringLiteral("tagsFilterMenuItemAction"),
        [this](const platform::ActionSender&) { tagsFilterMenuItemAction(); });
    addItem(FilterMenuItems::untagged, QStringLiteral("Untagged"), QStringLiteral("untaggedFilterMenuItemAction"));
    registerToggle(QStringLiteral("untaggedFilterMenuItemAction"), &C::noTags, &C::setNoTags, std::nullopt);

    // The year picker is the Date item's submenu; its menu action is that item.
    m_yearPicker = new YearPickerMenu(this, this);
    m_yearPicker->setTarget(this);
    m_yearPicker->action = QStringLiteral("datePickerChangedSelectionWithItem:");
    // An existing start date becomes the picker's initial year; with no valid date selectedYear is
    // left as it was.
    if (const QDateTime start = m_filter->criteria()->startDate(); start.isValid())
        m_yearPicker->selectedYear = start;
    addMenu(m_yearPicker);
    m_yearPicker->menuAction()->setText(QMMainLocalizedString(QStringLiteral("Date")));
    m_yearPicker->menuAction()->setCheckable(true);
    // A submenu's own action stands in the map, so the Date item gets its check mark like the
    // plain items.
    m_filterMenuItems.insert(FilterMenuItems::date, m_yearPicker->menuAction());
    registerAction(QStringLiteral("datePickerChangedSelectionWithItem:"), [this](const platform::ActionSender& sender) {
        datePickerChangedSelectionWithItem(qobject_cast<QAction*>(sender.object()));
    });

    addItem(FilterMenuItems::checklist, QStringLiteral("Checklist"), QStringLiteral("checklistFilterMenuItemAction"));
    registerToggle(QStringLiteral("checklistFilterMenuItemAction"), &C::hasChecklist, &C::setHasChecklist,
        QMFilterType::checklist);
    addItem(FilterMenuItems::publish, QStringLiteral("Published"), QStringLiteral("publishFilterMenuItemAction"));
    registerToggle(
        QStringLiteral("publishFilterMenuItemAction"), &C::published, &C::setPublished, QMFilterType::published);

    QMenu* activities = makeActivitySubmenu();
    addMenu(activities);
    activities->menuAction()->setCheckable(true);
    m_filterMenuItems.insert(FilterMenuItems::activity, activities->menuAction());

    addItem(FilterMenuItems::music, QStringLiteral("Music"), QStringLiteral("musicFilterMenuItemAction"));
    registerToggle(QStringLiteral("musicFilterMenuItemAction"), &C::hasMusic, &C::setHasMusic, QMFilterType::music);
    addItem(FilterMenuItems::onThisDay, QStringLiteral("On This Day"), QStringLiteral("onThisDayFilterMenuItemAction"));
    // The criteria hold an optional date here rather than a boolean, so registerToggle doesn't
    // fit. Switching off means storing nullopt.
    registerAction(QStringLiteral("onThisDayFilterMenuItemAction"), [this](const platform::ActionSender&) {
        auto& criteria = *m_filter->criteria();
        if (criteria.matchesOnThisDay())
            criteria.setMatchesOnThisDay(std::nullopt);
        else
            criteria.setMatchesOnThisDay(QMWallClockDate());
    });

    addSeparator();
    m_clearAllItem = platform::CommandRouter::makeCommandAction(QStringLiteral("clearAllFiltersAction"),
        QMMainLocalizedString(QStringLiteral("Clear All Filters")), {}, this, this);
    addAction(m_clearAllItem);
    // The style is given the localized text, because that is what it compares when drawing.
    auto* style = new ColoredItemStyle(m_clearAllItem->text(), RGBHex(0xC12317));
    // QWidget::setStyle doesn't take ownership, so the menu is made the parent to have the style
    // deleted with it.
    style->setParent(this);
    setStyle(style);
    registerAction(QStringLiteral("clearAllFiltersAction"),
        [this](const platform::ActionSender&) { m_filter->criteria()->clearAllFiltersButJournal(); });
}

// The submenu is built once and then reused, which also keeps its handler from being registered a
// second time.
QMenu* QMXFilterMenu::makeActivitySubmenu()
{
    if (m_activitySubmenu)
        return m_activitySubmenu;
    m_activitySubmenu = new QMenu(QMMainLocalizedString(QStringLiteral("Activity")), this);
    auto addActivity = [this](const QString& title, const QVariant& represented) {
        QAction* item = platform::CommandRouter::makeCommandAction(
            QStringLiteral("activityFilterSubmenuActionWithItem:"), title, {}, m_activitySubmenu, this);
        item->setCheckable(true);
        // The data, not the title, identifies the choice. "All" carries an invalid QVariant and an
        // activity carries its name as a string; both the handler and updateActivityItemStates
        // tell them apart by that type.
        item->setData(represented);
        m_activitySubmenu->addAction(item);
    };
    addActivity(QMMainLocalizedString(QStringLiteral("All")), QVariant());
    m_activitySubmenu->addSeparator();
    for (const QString& name : QMFilteredEntriesCriteria::allFilterableActivityNames())
        addActivity(name, name);
    registerAction(
        QStringLiteral("activityFilterSubmenuActionWithItem:"), [this](const platform::ActionSender& sender) {
            activityFilterSubmenuActionWithItem(qobject_cast<QAction*>(sender.object()));
        });
    return m_activitySubmenu;
}

// The counter compares two views of the entries: the base knows only the journals, while the data
// side keeps the other filters but drops the dates. With favorites in 2023 selected, the data side
// still covers favorites of other years, so the picker can offer those years too.
void QMXFilterMenu::setUpYearCounter()
{
    const auto& criteria = m_filter->criteria();
    auto onlyJournal
        = criteria->childCriteriaByIgnoringAllExceptKeyArray({ QMFilteredEntriesCriteriaProperties.journals });
    onlyJournal->clearAllFiltersButJournal();
    auto allButDates = criteria->childCriteriaByIgnoringKeyArray(
        { QMFilteredEntriesCriteriaProperties.startDate, QMFilteredEntriesCriteriaProperties.endDate });
    allButDates->setStartDate(QDateTime());
    allButDates->setEndDate(QDateTime());
    m_filterWithOnlyJournal = QMFilteredEntriesResultsController::create(m_filter->context(), onlyJournal);
    m_filterWithAllButDates = QMFilteredEntriesResultsController::create(m_filter->context(), allButDates);
    m_yearCounter = std::make_shared<QMFilteredEntriesYearCounts>();
    m_yearCounter->setBaseController(m_filterWithOnlyJournal);
    m_yearCounter->setDataController(m_filterWithAllButDates);
}

void QMXFilterMenu::updateItemStates()
{
    const auto& c = *m_filter->criteria();
    // Search and send have raw values but no state here, as buildItems makes no items for them. A
    // new item needs a line in this table, or its check mark will not follow the criteria.
    const std::pair<FilterMenuItems, bool> states[] = {
        { FilterMenuItems::photo, c.hasPhoto() },
        { FilterMenuItems::audio, c.hasAudio() },
        { FilterMenuItems::video, c.hasVideo() },
        { FilterMenuItems::pdf, c.hasPDF() },
        { FilterMenuItems::region, c.hasRegionSet() },
        { FilterMenuItems::place, c.location() != nullptr },
        { FilterMenuItems::favorite, c.starred() },
        { FilterMenuItems::tag, c.tags() && !c.tags()->isEmpty() },
        { FilterMenuItems::untagged, c.noTags() },
        { FilterMenuItems::date, c.startDate().isValid() || c.endDate().isValid() },
        { FilterMenuItems::checklist, c.hasChecklist() },
        { FilterMenuItems::publish, c.published() },
        { FilterMenuItems::activity, !c.activityName().isEmpty() },
        { FilterMenuItems::music, c.hasMusic() },
        { FilterMenuItems::onThisDay, c.matchesOnThisDay().has_value() },
    };
    for (const auto& [item, on] : states) {
        QAction* action = m_filterMenuItems.value(item);
        if (!action)
            continue;
        // In Qt, setChecked emits toggled but not triggered, so setting the mark doesn't count as
        // a click on the item.
        action->setChecked(on);
        if (item == FilterMenuItems::region)
            action->setVisible(on);
    }
    updateActivityItemStates();
}

void QMXFilterMenu::updateActivityItemStates()
{
    const QString activity = m_filter->criteria()->activityName();
    if (QAction* parent = m_filterMenuItems.value(FilterMenuItems::activity))
        parent->setChecked(!activity.isEmpty());
    // The parent's mark is set first, since it doesn't depend on the submenu having been built.
    if (!m_activitySubmenu)
        return;
    for (QAction* item : m_activitySubmenu->actions()) {
        if (item->isSeparator())
            continue;
        const QVariant represented = item->data();
        // Data that isn't a string marks the "All" item, which is checked exactly when no activity
        // is chosen. A named item is checked on an exact match, so at most one distinct name is
        // checked at a time.
        if (represented.typeId() != QMetaType::QString)
            item->setChecked(activity.isEmpty());
        else
            item->setChecked(represented.toString() == activity);
    }
}

// Turns the picker's year into a date range. A null item, one whose parent isn't a YearPickerMenu,
// or a picker with no selected year clears both dates, and that path tracks no event.
void QMXFilterMenu::datePickerChangedSelectionWithItem(QAction* item)
{
    auto& criteria = *m_filter->criteria();
    auto* picker = item ? qobject_cast<YearPickerMenu*>(item->parent()) : nullptr;
    if (picker && picker->selectedYear) {
        const QDateTime start = *picker->selectedYear;
        // In the Gregorian calendar a start of 1 January 2024 gives an end of 1 January 2025. If
        // the calendar can't add the year, the end becomes an invalid date, which updateItemStates
        // treats as not set.
        const auto end = QMCalendar::current().dateByAdding(QMCalendarUnit::year, 1, start);
        criteria.setStartDate(start);
        criteria.setEndDate(end.value_or(QDateTime()));
        QMEventTrackingManager::trackFilterApplied(QMFilterType::date);
        return;
    }
    criteria.setStartDate(QDateTime());
    criteria.setEndDate(QDateTime());
}

void QMXFilterMenu::activityFilterSubmenuActionWithItem(QAction* item)
{
    const QVariant represented = item ? item->data() : QVariant();
    // "All" and a null item both end up as an empty name, which removes the activity filter and is
    // not tracked.
    const QString activity = represented.typeId() == QMetaType::QString ? represented.toString() : QString();
    m_filter->criteria()->setActivityName(activity);
    if (!activity.isEmpty())
        QMEventTrackingManager::trackFilterApplied(QMFilterType::activity);
}

// The slot must be a member of this menu, because the close handler keeps a reference to it and
// uses the menu's lifetime as its guard. Callers check m_view first, as it becomes the popover's
// owner.
QMXTagsPopover* QMXFilterMenu::makePopover(QPointer<QMXTagsPopover>& slot)
{
    // The popover belongs to the anchor, not to the menu, so that it stays
    // open and keeps writing the criteria once the menu has closed.
    QMXTagsPopover* popover = QMXTagsPopover::popoverWithControllerContext(m_filter->context(), nullptr, m_view.data());
    slot = popover;
    QPointer<QMXFilterMenu> menu(this);
    popover->didCloseBlock = [menu, &slot](QMXPopover* closed) {
        // The menu is tested before the slot is read, for the slot dies with the menu. The
        // comparison leaves the slot alone if it already points to a newer popover.
        if (menu && slot == closed)
            slot = nullptr;
        // Deletion is deferred because the popover is still running its own close handling when it
        // calls this block.
        closed->deleteLater();
    };
    return popover;
}

void QMXFilterMenu::placeFilterMenuItemAction()
{
    // Choosing the item while its popover is open closes it, so the same item opens and closes.
    if (m_placePopover && m_placePopover->isShown()) {
        m_placePopover->close();
        return;
    }
    if (!m_filter->context() || !m_view)
        return;
    QMXTagsPopover* popover = makePopover(m_placePopover);
    QMXTagsPopoverViewController* controller = popover->tagsController();
    // The handler holds the criteria, not the menu.
    std::shared_ptr<QMFilteredEntriesCriteria> criteria = m_filter->criteria();
    controller->selectedTagsChanged = [criteria](QMXTagsPopoverViewController* picker) {
        const auto selected = picker->selectedTags();
        // With multiple selection turned off below, the first item is the whole choice. An empty
        // selection gives null, and both casts then pass null on.
        platform::ManagedObject* chosen = selected.isEmpty() ? nullptr : selected.first()->representedObject();
        // Both setters run on every change, so a location and a named region exclude each other:
        // choosing a region stores null as the location, and the reverse. Deselecting clears both.
        criteria->setLocation(dynamic_cast<QMLocation*>(chosen));
        criteria->setNamedRegion(dynamic_cast<QMNamedRegion*>(chosen));
        if (dynamic_cast<QMNamedRegion*>(chosen))
            QMEventTrackingManager::trackFilterApplied(QMFilterType::namedRegion);
        else if (dynamic_cast<QMLocation*>(chosen))
            QMEventTrackingManager::trackFilterApplied(QMFilterType::places);
    };
    controller->configureForPlacesFromEntries(std::nullopt);
    controller->allowsMultipleSelection = false;
    if (QMLocation* location = criteria->location())
        controller->setSelectedTags({ QMXTagPickerItem::itemWithLocation(location, 0) });
    else
        controller->setSelectedTags({});
    popover->show(QRect(), m_view, platform::Popover::Edge::Bottom);
}

void QMXFilterMenu::tagsFilterMenuItemAction()
{
    // A second choice of the item closes the open popover and leaves the criteria as they are.
    if (m_tagsPopover && m_tagsPopover->isShown()) {
        m_tagsPopover->close();
        return;
    }
    if (!m_filter->context() || !m_view)
        return;
    QMXTagsPopover* popover = makePopover(m_tagsPopover);
    QMXTagsPopoverViewController* controller = popover->tagsController();
    std::shared_ptr<QMFilteredEntriesCriteria> criteria = m_filter->criteria();
    // Mode 1 stands for matching all tags and mode 0 for the alternative; matchingModeChanged
    // below uses the same numbers to write the choice back.
    controller->setMatchingMode(criteria->matchAllTags() ? 1 : 0);
    controller->setShowMatchingModeControl(true);
    controller->selectedTagsChanged = [criteria](QMXTagsPopoverViewController* picker) {
        QSet<QMTag*> tags;
        // Picker items that don't represent a QMTag are passed over. If none is left, an empty set
        // is stored, which updateItemStates shows as no tag filter.
        for (const auto& item : picker->selectedTags()) {
            if (auto* tag = dynamic_cast<QMTag*>(item->representedObject()))
                tags.insert(tag);
        }
        criteria->setTags(tags);
        if (!tags.isEmpty())
            QMEventTrackingManager::trackFilterApplied(QMFilterType::tags);
    };
    controller->matchingModeChanged
        = [criteria](QMXTagsPopoverViewController*, quint64 mode) { criteria->setMatchAllTags(mode == 1); };
    controller->configureForTagsInJournals(criteria->journals());
    QList<QMXTagsPopoverItem> selected;
    // The criteria's tags are optional; without a value the loop runs over an empty set and the
    // popover starts with nothing selected.
    for (QMTag* tag : criteria->tags().value_or(QSet<QMTag*>()))
        selected.append(QMXTagsPopoverTagItem::make(tag));
    controller->setSelectedTags(selected);
    popover->show(QRect(), m_view, platform::Popover::Edge::Bottom);
}

// Supplies the year picker's rows, in the counter's order. A year 2024 with 5 entries becomes 1
// January 2024, 00:00 UTC, with the count 5; datePickerChangedSelectionWithItem later uses the
// picker's selected date unchanged as the start of the range.
QList<YearPickerEntryModel> QMXFilterMenu::dataInYearPickerMenu(YearPickerMenu*)
{
    QList<YearPickerEntryModel> rows;
    if (!m_yearCounter)
        return rows;
    // The year numbers are read in the user's current calendar, so 1 January here means the first
    // day of that calendar's year, which need not be a Gregorian 1 January.
    const QCalendar system(QMCalendar::current().identifier());
    for (const QMFilteredEntriesResultsYear& year : m_yearCounter->yearCounts()) {
        // Only era-less years of the calendar make a date; others are left out.
        const QDate first(year.yearComponents.year, 1, 1, system);
        // QDate has no year 0 in the Gregorian calendar, for instance, so such a year is dropped
        // instead of yielding a row with an invalid date.
        if (!first.isValid())
            continue;
        rows.append(YearPickerEntryModel(QDateTime(first, QTime(0, 0), QTimeZone::utc()), year.count));
    }
    return rows;
}
