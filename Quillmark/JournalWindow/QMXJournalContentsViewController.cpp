// A journal window's list column: work panes made on first use with the window's filter, shown one
// at a time.
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"

#include "Quillmark/JournalWindow/QMXWorkPaneFactories.h"
#include "Quillmark/Map/QMMEntriesMapViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Tags/QMTag.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts a value into a translated "%@" text: "Tag: %@" and "Work" give "Tag: Work". It is a plain
// replacement, so a "%1" or "%@" inside a tag or place name stays as it was typed.
QString withValue(const QString& key, const QString& value)
{
    QString text = QMMainLocalizedString(key);
    return text.replace(QStringLiteral("%@"), value);
}

} // namespace

// No pane is built here, only the factories are registered. A choice later reaches
// setActiveWorkPaneWithTag, which asks viewControllerWithTag for the pane; that builds it from
// m_filter and from then on answers from the cache. An empty factory leaves its tag unregistered,
// and the timeline stands in for it.
QMXJournalContentsViewController::QMXJournalContentsViewController(QMXFilter filter, QObject* parent)
    : platform::ViewController(parent)
    , m_filter(std::move(filter))
{
    m_viewControllerCache.reserve(5);
    for (int tag : { WorkPaneViewController::calendar, WorkPaneViewController::photos, WorkPaneViewController::map })
        registerPaneFactory(tag, QMXWorkPaneFactoryForTag(tag));
}

// Only the tag changes here: the panes get no resign calls before they are deleted.
QMXJournalContentsViewController::~QMXJournalContentsViewController()
{
    // Observers of the active pane see the host going away.
    setActiveTag(WorkPaneViewController::none);
    // The timeline is a child of the host; panes of the factories are only
    // held by the cache.
    for (WorkPaneViewController* pane : std::as_const(m_viewControllerCache)) {
        // The cache holds plain pointers, so the parent decides who deletes: a pane that is a
        // child of the host is left to QObject's destructor.
        if (pane->parent() != this)
            delete pane;
    }
    m_criteriaObserver.reset();
    m_reselectObserver.reset();
}

// The match is exact and case-sensitive, so an empty value or "Map" gives the timeline. The
// strings must stay the same as those the changeWorkPaneTo methods store, or a remembered pane is
// not found again.
int QMXJournalContentsViewController::workPaneTagForDefaultValue(const QString& value)
{
    static const QHash<QString, int> tags { { QStringLiteral("timeline"), WorkPaneViewController::timeline },
        { QStringLiteral("photos"), WorkPaneViewController::photos },
        { QStringLiteral("map"), WorkPaneViewController::map },
        { QStringLiteral("calendar"), WorkPaneViewController::calendar } };
    return tags.value(value, WorkPaneViewController::timeline);
}

// There is no fallback in this direction: a tag without a stored name gives a null string.
QString QMXJournalContentsViewController::preferenceValueForTag(int tag)
{
    switch (tag) {
    case WorkPaneViewController::calendar:
        return QStringLiteral("calendar");
    case WorkPaneViewController::photos:
        return QStringLiteral("photos");
    case WorkPaneViewController::map:
        return QStringLiteral("map");
    case WorkPaneViewController::timeline:
        return QStringLiteral("timeline");
    default:
        return {};
    }
}

// Tags and toolbar modes are numbered differently: photos is tag 2 but mode 1, calendar is tag 1
// but mode 3. A tag has to pass through here before it goes out with timelineModeChanged.
int QMXJournalContentsViewController::timelineModeForTag(int tag)
{
    switch (tag) {
    case WorkPaneViewController::photos:
        return 1;
    case WorkPaneViewController::map:
        return 2;
    case WorkPaneViewController::calendar:
        return 3;
    default:
        return 0;
    }
}

// The name follows the recorded tag, not the pane on screen, so it is empty before the first
// choice and after the tag is set to none.
QString QMXJournalContentsViewController::localizedActiveWorkPaneName() const
{
    switch (m_activeWorkPaneTag) {
    case WorkPaneViewController::calendar:
        return QMMainLocalizedString(QStringLiteral("Calendar"));
    case WorkPaneViewController::photos:
        return QMMainLocalizedString(QStringLiteral("Photos"));
    case WorkPaneViewController::map:
        return QMMainLocalizedString(QStringLiteral("Maps"));
    case WorkPaneViewController::timeline:
        return QMMainLocalizedString(QStringLiteral("Timeline"));
    default:
        return {};
    }
}

QWidget* QMXJournalContentsViewController::initialFirstResponder()
{
    return m_activeViewController ? m_activeViewController->initialFirstResponder() : nullptr;
}

QMXTimeLineViewController* QMXJournalContentsViewController::timeline() const
{
    return qobject_cast<QMXTimeLineViewController*>(cachedPane(WorkPaneViewController::timeline));
}

// A pane already in the cache is not touched, as viewControllerWithTag looks there first.
// Replacing or removing a factory counts for panes not made yet.
void QMXJournalContentsViewController::registerPaneFactory(int tag, PaneFactory factory)
{
    if (factory)
        m_factories.insert(tag, std::move(factory));
    else
        m_factories.remove(tag);
}

// Answers without making the pane. A registered factory may still return null, and the switch is
// then dropped.
bool QMXJournalContentsViewController::hasPaneForTag(int tag) const
{
    return tag == WorkPaneViewController::timeline || m_factories.contains(tag);
}

WorkPaneViewController* QMXJournalContentsViewController::viewControllerWithTag(int tag)
{
    // Null panes are not stored, so a factory that returned null is asked again at the next
    // choice.
    if (WorkPaneViewController* cached = m_viewControllerCache.value(tag))
        return cached;
    WorkPaneViewController* pane = nullptr;
    if (tag == WorkPaneViewController::timeline)
        pane = QMXTimeLineViewController::controllerWithFilter(m_filter, this);
    else if (const auto factory = m_factories.value(tag))
        pane = factory(m_filter);
    if (!pane)
        return nullptr;
    // setActiveWorkPaneWithTag compares this tag with the wanted one to recognise a reselection,
    // so it has to be set before the pane is shown.
    pane->setTag(quint64(tag));
    pane->setContentInsets(QMarginsF(0, m_edgeInsets.top(), 0, 0));
    // The pane is cached before the signal, so a slot that calls cachedPane or timeline() already
    // finds it.
    m_viewControllerCache.insert(tag, pane);
    emit workPaneCreated(pane);
    return pane;
}

void QMXJournalContentsViewController::setActiveTag(int tag)
{
    if (tag == m_activeWorkPaneTag)
        return;
    m_activeWorkPaneTag = tag;
    emit activeWorkPaneChanged(tag);
}

// The order matters to panes and listeners: commit, tag and signals, configure, will calls,
// widgets, insets, did calls. During activeWorkPaneChanged and both will calls
// activeViewController() still gives the former pane. The configure block runs on a switch to
// another pane, not on a reselection.
void QMXJournalContentsViewController::setActiveWorkPaneWithTag(int tag, const ViewConfigBlock& configure)
{
    WorkPaneViewController* shown = m_activeViewController;
    // Edits are committed even when the tag proves to be the shown one. A refusal stops the switch
    // to another pane; with no pane shown there is nothing to commit.
    const bool committed = shown ? shown->commitEditing() : true;
    const auto focusActivePane = [this] {
        if (QWidget* responder = initialFirstResponder())
            responder->setFocus(Qt::OtherFocusReason);
    };
    if (tag == WorkPaneViewController::none) {
        setActiveTag(tag);
        return;
    }
    // A tag outside the known range is recorded and reported with toolbar mode 0, but the pane on
    // screen stays and takes the focus.
    if (tag < WorkPaneViewController::calendar || tag > WorkPaneViewController::none) {
        setActiveTag(tag);
        emit timelineModeChanged(0);
        focusActivePane();
        return;
    }
    // Panes not built yet: the timeline stands for them.
    if (!hasPaneForTag(tag))
        tag = WorkPaneViewController::timeline;
    // A tag replaced by the fallback can end here too: with the timeline shown, choosing a map
    // that has no factory counts as reselecting the timeline.
    if (shown && int(shown->tag()) == tag) {
        shown->workPaneReselected(this);
        focusActivePane();
        return;
    }
    WorkPaneViewController* chosen = viewControllerWithTag(tag);
    // On a refused commit the tag, the toolbar and the shown pane stay as they were, and the focus
    // goes back to the pane with the open edit. The chosen pane may have been made by now and
    // waits in the cache.
    if (!chosen || !committed) {
        focusActivePane();
        return;
    }
    setActiveTag(tag);
    emit timelineModeChanged(timelineModeForTag(tag));
    if (configure)
        configure(chosen);
    if (shown)
        shown->willResignActiveWorkPane(this);
    chosen->willBecomeActiveWorkPane(this);
    m_activeViewController = chosen;
    QWidget* container = view() ? m_containerView.data() : nullptr;
    if (container) {
        QLayout* layout = container->layout();
        // takeAt hands over the layout item, so it is deleted here. The item does not own the
        // widget, which is only hidden because its cached pane may be shown again.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget())
                widget->hide();
            delete item;
        }
        QWidget* paneView = chosen->view();
        paneView->setParent(container);
        layout->addWidget(paneView);
        // A widget is hidden after setParent moves it to a new parent, and one shown earlier was
        // hidden by the loop above, so show() is needed in both cases.
        paneView->show();
    }
    // Insets go to the active pane alone, so a pane coming back from the cache may hold an older
    // bar height. This corrects it before the did calls.
    updateContentInsets();
    if (shown)
        shown->didResignActiveWorkPane(this);
    chosen->didBecomeActiveWorkPane(this);
    focusActivePane();
}

// Storing the choice belongs to these changeWorkPaneTo methods; setActiveWorkPane stores nothing.
// A map opened by handleShowLocationForEntry is therefore not remembered.
void QMXJournalContentsViewController::changeWorkPaneToTimeline()
{
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));
    setActiveWorkPane(WorkPaneViewController::timeline);
}

void QMXJournalContentsViewController::changeWorkPaneToCalendar()
{
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("calendar"));
    setActiveWorkPane(WorkPaneViewController::calendar);
}

void QMXJournalContentsViewController::changeWorkPaneToPhotos()
{
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("photos"));
    setActiveWorkPane(WorkPaneViewController::photos);
}

void QMXJournalContentsViewController::changeWorkPaneToMaps()
{
    // Without a map factory the stored choice stays as it was, and the timeline is not brought up
    // in the map's place.
    if (!hasPaneForTag(WorkPaneViewController::map))
        return;
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("map"));
    setActiveWorkPane(WorkPaneViewController::map);
}

void QMXJournalContentsViewController::setWorkPaneWith(qint64 mode)
{
    switch (mode) {
    case qint64(QMXTimelineMode::timeline):
        changeWorkPaneToTimeline();
        break;
    case qint64(QMXTimelineMode::media):
        changeWorkPaneToPhotos();
        break;
    case qint64(QMXTimelineMode::map):
        changeWorkPaneToMaps();
        break;
    case qint64(QMXTimelineMode::calendar):
        changeWorkPaneToCalendar();
        break;
    default:
        break;
    }
}

bool QMXJournalContentsViewController::offersWorkPaneWith(qint64 mode) const
{
    const auto known = QMXTimelineModeFromRawValue(mode);
    return known && hasPaneForTag(QMXTimelineModeWorkPaneTag(*known));
}

void QMXJournalContentsViewController::reselectActiveWorkPane()
{
    if (m_activeViewController)
        m_activeViewController->workPaneReselected(this);
}

void QMXJournalContentsViewController::handleShowLocationForEntry(QMEntry* entry)
{
    QMLocation* location = entry ? entry->location() : nullptr;
    const std::optional<QMLocationFix> place = location ? std::optional(location->CLLocationObject()) : std::nullopt;
    // The cast makes this do nothing when the timeline stands in for a missing map. An empty place
    // is passed on as well.
    const auto showPlace = [place](WorkPaneViewController* pane) {
        if (auto* map = dynamic_cast<QMMEntriesMapViewController*>(pane))
            map->setStartingLocation(place);
    };
    // A map already showing needs its own branch, since choosing it again would be a reselection
    // and skip the configure block.
    if (dynamic_cast<QMMEntriesMapViewController*>(m_activeViewController.data())) {
        showPlace(m_activeViewController);
        return;
    }
    setActiveWorkPaneWithTag(WorkPaneViewController::map, showPlace);
}

void QMXJournalContentsViewController::applyDefaults()
{
    changeWorkPaneToOnAppStartupDefaultValue();
    showLastViewedEntries();
}

void QMXJournalContentsViewController::changeWorkPaneToOnAppStartupDefaultValue()
{
    setActiveWorkPane(workPaneTagForDefaultValue(QMXPrefs::sharedPrefs().lastSelectedLeftPaneView()));
}

void QMXJournalContentsViewController::showLastViewedEntries()
{
    const auto selection = QMXWorkPaneSelection::selectionForFilter(m_filter.get());
    if (!selection || !m_filter || !m_filter->context())
        return;
    QList<QMEntry*> entries;
    for (const QVariant& id : QMXPrefs::sharedPrefs().openEntryIDs()) {
        // Entries that are gone are skipped.
        if (QMEntry* entry = QMEntryQueries::entryForUUID(id.toString(), *m_filter->context()))
            entries.append(entry);
    }
    // When none of the remembered entries is found, the present selection is left alone rather
    // than emptied.
    if (!entries.isEmpty())
        selection->selectEntries(entries);
}

QString QMXJournalContentsViewController::criteriaText(QMFilteredEntriesCriteria& criteria)
{
    QStringList texts;
    if (const auto tags = criteria.tags()) {
        for (QMTag* tag : *tags)
            texts << withValue(QStringLiteral("Tag: %@"), tag->name());
    }
    // The year is read in UTC. A start of 1 January 2021 00:00 UTC is still 31 December 2020 in
    // New York, so reading it in local time would spell "Year: 2020" there.
    if (criteria.startDate().isValid()) {
        const QDate year = criteria.startDate().toTimeZone(QTimeZone::utc()).date();
        texts << withValue(QStringLiteral("Year: %@"), QLocale().toString(year, QStringLiteral("yyyy")));
    }
    if (QMLocation* location = criteria.location())
        texts << withValue(QStringLiteral("Place: %@"), location->displayName());
    const std::pair<bool, const char*> flags[] = {
        { criteria.starred(), "Favorite" },
        { criteria.hasChecklist(), "Checklist" },
        { criteria.published(), "Published" },
        { criteria.hasRegionSet(), "Region" },
    };
    for (const auto& [on, key] : flags) {
        if (on)
            texts << QMMainLocalizedString(QString::fromLatin1(key));
    }
    if (QMNamedRegion* region = criteria.namedRegion())
        texts << region->name();
    if (!criteria.activityName().isEmpty())
        texts << withValue(QStringLiteral("Activity: %@"), criteria.activityName());
    const std::pair<bool, const char*> kinds[] = {
        { criteria.hasMusic(), "Music" },
        { criteria.hasAudio(), "Audio" },
        { criteria.hasVideo(), "Video" },
        { criteria.hasPDF(), "PDF" },
        { criteria.hasPhoto(), "Photo" },
        { criteria.noTags(), "Untagged" },
    };
    for (const auto& [on, key] : kinds) {
        if (on)
            texts << QMMainLocalizedString(QString::fromLatin1(key));
    }
    const auto matches = criteria.entriesMatchingSearch();
    // A keyword whose search matched no entries is not spelled out.
    if (matches && !matches->isEmpty() && !criteria.searchKeyword().isEmpty())
        texts << withValue(QStringLiteral("Keyword: %@"), criteria.searchKeyword());
    if (const auto day = criteria.matchesOnThisDay()) {
        const QDate date = day->dateInLocalTimeZone().date();
        // The month and day in the locale's own order, as the calendar shows them.
        QMLocalizedDateFormatter formatter;
        formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("MMM d"));
        // The formatter's zone has to be the one the date was built in: 5 March becomes 5 March
        // 12:00 UTC and is read back in UTC, so the day cannot slide in any local zone.
        formatter.setTimeZone(QTimeZone::utc());
        texts << withValue(QStringLiteral("On This Day (%@)"),
            formatter.stringFromDate(QDateTime(date, QTime(12, 0), QTimeZone::utc())));
    }
    // The whole text is compared, prefix included, so "Year: 2021" sorts under Y. The order of the
    // blocks and tables above has no effect on the bar.
    std::sort(texts.begin(), texts.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return texts.join(QMMainLocalizedString(QStringLiteral(", ")));
}

bool QMXJournalContentsViewController::isCriteriaBarShown() const
{
    // isHidden rather than isVisible: isVisible is false while a parent is not on screen yet, and
    // the inset would then come out as 0 although the bar is meant to show.
    return m_criteriaTextBarView && !m_criteriaTextBarView->isHidden();
}

QString QMXJournalContentsViewController::criteriaBarText() const
{
    return m_criteriaTextField ? m_criteriaTextField->text() : QString();
}

void QMXJournalContentsViewController::updateFiltersInHeader()
{
    updateCriteriaTextField();
    updateViewsWithJournalTitleAndColor();
}

void QMXJournalContentsViewController::updateViewsWithJournalTitleAndColor()
{
    if (!m_criteriaTextBarView)
        return;
    QPalette palette = m_criteriaTextBarView->palette();
    palette.setColor(QPalette::Window, RGBHex(0x333B40));
    palette.setColor(QPalette::WindowText, Qt::white);
    m_criteriaTextBarView->setPalette(palette);
}

// Visibility has to be set before updateContentInsets, which reads it to choose between an inset
// of criteriaBarHeight and 0. Without criteria the bar stays hidden, as loadView left it.
void QMXJournalContentsViewController::updateCriteriaTextField()
{
    if (!m_criteriaTextBarView || !m_filter || !m_filter->criteria())
        return;
    QMFilteredEntriesCriteria& criteria = *m_filter->criteria();
    m_criteriaTextBarView->setVisible(criteria.hasCriteriaOtherThenJournals());
    m_criteriaTextField->setText(criteriaText(criteria));
    layOutCriteriaBar();
    updateContentInsets();
}

void QMXJournalContentsViewController::updateContentInsets()
{
    // Qt's toolbar never lies over the content: only the criteria bar does.
    m_edgeInsets = QMarginsF(0, isCriteriaBarShown() ? criteriaBarHeight : 0, 0, 0);
    if (m_activeViewController)
        m_activeViewController->setContentInsets(m_edgeInsets);
}

QWidget* QMXJournalContentsViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMXJournalContentsViewController"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(root);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
    // The bar floats over the top of the pane, which keeps its rows clear
    // of it through its top inset.
    m_criteriaTextBarView = new QWidget(root);
    m_criteriaTextBarView->setObjectName(QStringLiteral("criteriaTextBarView"));
    m_criteriaTextBarView->setAutoFillBackground(true);
    auto* barLayout = new QVBoxLayout(m_criteriaTextBarView);
    barLayout->setContentsMargins(12, 0, 12, 0);
    m_criteriaTextField = new QLabel(m_criteriaTextBarView);
    m_criteriaTextField->setObjectName(QStringLiteral("criteriaTextField"));
    barLayout->addWidget(m_criteriaTextField);
    m_criteriaTextBarView->hide();
    // The bar is in no layout, so its width has to follow the root by hand; the filter catches the
    // root's resizes for layOutCriteriaBar.
    root->installEventFilter(this);
    return root;
}

void QMXJournalContentsViewController::layOutCriteriaBar()
{
    if (!m_criteriaTextBarView || !viewIfLoaded())
        return;
    m_criteriaTextBarView->setGeometry(0, 0, viewIfLoaded()->width(), criteriaBarHeight);
    m_criteriaTextBarView->raise();
}

bool QMXJournalContentsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewIfLoaded() && event->type() == QEvent::Resize)
        layOutCriteriaBar();
    return platform::ViewController::eventFilter(watched, event);
}

void QMXJournalContentsViewController::viewDidLoad()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_filter && m_filter->criteria()) {
        m_criteriaObserver = center.addObserver(QMFilteredEntriesCriteriaChangedNotification,
            m_filter->criteria().get(), {}, [this](const platform::Notification&) {
                // The rewrite waits for the event loop, so it runs after the code that is changing
                // the criteria has returned. With this as the context object, Qt drops the call if
                // the host is destroyed first.
                QMetaObject::invokeMethod(
                    this, [this] { updateFiltersInHeader(); }, Qt::QueuedConnection);
            });
    }
    m_reselectObserver = center.addObserver(QMXShouldReselectActiveWorkPaneNotification, nullptr, {},
        [this](const platform::Notification&) { reselectActiveWorkPane(); });
    // The observers report later changes only, so the bar is filled once here from the criteria as
    // they stand.
    updateFiltersInHeader();
}

void QMXJournalContentsViewController::viewWillAppear()
{
    applyDefaults();
    updateViewsWithJournalTitleAndColor();
}
