// The journal window's toolbar: its items built, shown and enabled by filter and selection, entry
// commands routed, and the date label.
#include "Quillmark/Toolbar/QMXMainToolbar.h"

#include "Quillmark/Windows/QMXActionIcons.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "Quillmark/Toolbar/QMXFilterMenu.h"
#include "Quillmark/Toolbar/QMXNotificationsToolbarItem.h"
#include "Quillmark/Toolbar/QMXTimelineModeIcons.h"
#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
// The popover header reads its controller inline.
#include "QMXKit/Popovers/QMXDatePickerViewController.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/services/Import/QMToolbarMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/QMJournalsObserver.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMChangeNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ResponderChain.h"

#include <QApplication>
#include <QToolBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QWidgetAction>

#include <algorithm>
#include <optional>

// Each identifier is used in several places at once: as the object name of a bar item, in m_order,
// in the sets built by hiddenIdentifiers, and, for items that aren't spaces, as the key in
// m_items. An item whose name differs between these places would no longer be hidden, enabled or
// found, so new items should go through addButton or addSpaceItem, or set all three themselves as
// addPaneSwitcher and addMetadataLabel do.
const QString QMXMainToolbar::sideMenuIdentifier = QStringLiteral("sideMenuID");
const QString QMXMainToolbar::sidebarTrackingSeparatorIdentifier
    = QStringLiteral("NSToolbarSidebarTrackingSeparatorItemIdentifier");
const QString QMXMainToolbar::timelineSegmentedControlIdentifier = QStringLiteral("timelineSegmentedControlID");
const QString QMXMainToolbar::flexibleSpaceIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");
const QString QMXMainToolbar::restoreIdentifier = QStringLiteral("restoreID");
const QString QMXMainToolbar::deleteIdentifier = QStringLiteral("deleteID");
const QString QMXMainToolbar::concealIdentifier = QStringLiteral("concealID");
const QString QMXMainToolbar::filterIdentifier = QStringLiteral("filterID");
const QString QMXMainToolbar::searchIdentifier = QStringLiteral("searchID");
const QString QMXMainToolbar::trackingSeparatorIdentifier = QStringLiteral("trackingSeparatorID");
const QString QMXMainToolbar::entryCloseIdentifier = QStringLiteral("entryCloseID");
const QString QMXMainToolbar::metadataLabelIdentifier = QStringLiteral("metadataLabelID");
const QString QMXMainToolbar::moreIdentifier = QStringLiteral("moreID");
const QString QMXMainToolbar::newEntryIdentifier = QStringLiteral("newEntryID");
const QString QMXMainToolbar::spaceIdentifier = QStringLiteral("NSToolbarSpaceItem");
const QString QMXMainToolbar::notificationsIdentifier = QStringLiteral("notificationsID");

namespace {

// The date beside the buttons, larger than the desktop's text by design.
QFont metadataLabelFont(QFont font)
{
    // Starts from the caller's font and replaces only size and weight. The size is computed from
    // the constant 12 and the scale, not from the font passed in, so followAppearance can feed the
    // label its own font again and again without the text growing.
    font.setPointSizeF(12 * QMXFontScale());
    font.setWeight(QFont::Medium);
    return font;
}

// The switcher's four pictures, smaller than the buttons' so that the date
// keeps its room.
QSize segmentIconSize()
{
    const int side = QMXScaled(18);
    return QSize(side, side);
}
// A spacer whose width lines the next item up with a divider of the split view.
// The least width of the space between the list column's buttons and the
// entry column's.
constexpr int kLeastSeparatorWidth = 8;

// A space whose width follows a divider of the split view: it asks for a
// new width when the divider moves or the split view is resized.
class DividerSpace : public QWidget {
public:
    // A divider is numbered by the pane on its left: 0 lies between panes 0 and 1, 1 between panes
    // 1 and 2. The split view is held by a guarded pointer and may be null, in which case nothing
    // is watched and dividerX finds no place.
    DividerSpace(QSplitter* splitView, int divider, QWidget* parent)
        : QWidget(parent)
        , m_splitView(splitView)
        , m_divider(divider)
    {
        // Fixed makes the size hint the only width the layout may use, so the width worked out by
        // a subclass is neither stretched nor squeezed.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        if (m_splitView) {
            connect(m_splitView, &QSplitter::splitterMoved, this, [this] { updateGeometry(); });
            m_splitView->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // splitterMoved isn't sent when the whole split view is resized, yet the panes move then
        // too, so the resize event is watched as well. The event is only observed and goes on to
        // the split view.
        if (watched == m_splitView && event->type() == QEvent::Resize)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }

    // The divider's place in the window; nothing without one.
    std::optional<int> dividerX() const
    {
        // With three panes, dividers 0 and 1 have a pane to their right; divider 2 would need pane
        // 3 and gives nothing. The x is the left edge of that right-hand pane, in window
        // coordinates, so that it can be compared with places on the bar. The mapping needs the
        // split view to sit in the same window as this space.
        if (!m_splitView || m_divider + 1 >= m_splitView->count() || !parentWidget())
            return std::nullopt;
        return m_splitView->widget(m_divider + 1)->mapTo(window(), QPoint(0, 0)).x();
    }

    // Other items answer with their size hint, which holds even before they are laid out. Two
    // divider spaces asking each other for hints would call back and forth without end, so between
    // them the current width is read instead.
    static int widthOf(const QWidget* widget)
    {
        // Another divider space's own width: its size depends on this one's.
        return dynamic_cast<const DividerSpace*>(widget) ? widget->width() : widget->sizeHint().width();
    }

private:
    QPointer<QSplitter> m_splitView;
    int m_divider;
};

// The space that ends at a divider, so the items after it start at the
// column's edge.
class TrackingSeparator : public DividerSpace {
public:
    using DividerSpace::DividerSpace;
    QSize sizeHint() const override
    {
        const std::optional<int> divider = dividerX();
        // Without a divider to follow, the separator shrinks to the least gap and the bar still
        // lays out.
        if (!divider)
            return QSize(kLeastSeparatorWidth, 1);
        auto* bar = qobject_cast<QToolBar*>(parentWidget());
        if (!bar || !bar->layout())
            return QSize(std::max(kLeastSeparatorWidth, *divider - mapTo(window(), QPoint(0, 0)).x()), 1);
        // Where the separator starts, and the room the items after it need,
        // from the items' own sizes: while the separator sits in the
        // overflow menu its own place is stale, and a width taken from it
        // would keep it there.
        const int spacing = bar->layout()->spacing();
        const QMargins margins = bar->layout()->contentsMargins();
        // before adds up to the x where this separator starts, after to the room needed by the
        // items behind it. Each shown item counts with its width plus one spacing; hidden items
        // take no room and are skipped.
        int before = bar->mapTo(window(), QPoint(0, 0)).x() + margins.left();
        int after = margins.right();
        bool passed = false;
        for (QAction* action : bar->actions()) {
            QWidget* widget = bar->widgetForAction(action);
            if (widget == this) {
                passed = true;
                continue;
            }
            if (!widget || !action->isVisible())
                continue;
            (passed ? after : before) += std::max(0, widthOf(widget)) + spacing;
        }
        // Worked example: a bar at x 0, 1000 wide, spacing 4, with before 76, after 400 and the
        // divider at 300. The room is 1000 - 400 - 76 - 4 = 520 and the wanted width 300 - 76 =
        // 224, which fits. On a bar 600 wide the room is only 120, so the separator takes 120 and
        // the items after it stay on the bar, left of the divider.
        const int room = bar->mapTo(window(), QPoint(0, 0)).x() + bar->width() - after - before - spacing;
        // The room can be smaller than the least width, even negative, on a narrow bar. The inner
        // max keeps the upper bound at or above the lower one, which std::clamp requires.
        return QSize(std::clamp(*divider - before, kLeastSeparatorWidth, std::max(kLeastSeparatorWidth, room)), 1);
    }
};

// The space before the list column's buttons: wide enough to put them, and
// the separator's least width after them, against the divider of the entry
// column. A flexible space there would take a share of whatever room the
// entry column's items leave, and the buttons would move whenever those
// items come and go with the selection.
class DividerAlignedSpace : public DividerSpace {
public:
    using DividerSpace::DividerSpace;
    QSize sizeHint() const override
    {
        const std::optional<int> divider = dividerX();
        auto* bar = qobject_cast<QToolBar*>(parentWidget());
        if (!divider || !bar || !bar->layout())
            return QSize(0, 1);
        const int spacing = bar->layout()->spacing();
        // before is the x where this space starts; buttons is the width of the shown items between
        // it and the next TrackingSeparator, where the walk stops. Items beyond that separator
        // belong to the entry column and must not influence this width.
        int before = bar->mapTo(window(), QPoint(0, 0)).x() + bar->layout()->contentsMargins().left();
        int buttons = 0;
        bool passed = false;
        for (QAction* action : bar->actions()) {
            QWidget* widget = bar->widgetForAction(action);
            if (widget == this) {
                passed = true;
                continue;
            }
            if (!widget || !action->isVisible())
                continue;
            if (passed && dynamic_cast<const TrackingSeparator*>(widget))
                break;
            (passed ? buttons : before) += std::max(0, widthOf(widget)) + spacing;
        }
        // Worked example: divider at 600, before 400, two buttons of 32 with spacing 4 making 72.
        // The width is 600 - 400 - 72 - 8 - 4 = 116: the space ends at 516, the buttons run from
        // 520 to 592 with their spacing, and the least separator of 8 ends at 600. The extra
        // spacing subtracted is the one between this space and the first button. If the buttons
        // don't fit, the width is 0.
        return QSize(std::max(0, *divider - before - buttons - kLeastSeparatorWidth - spacing), 1);
    }
};

// The date label: a button around a text; its size is the text's, so the
// tool bar never cuts the date short.
class MetadataLabelButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        // The button's own text is never set, so its own hint knows nothing of the date. The width
        // comes from the inner layout, margins included, but not below the minimum width; the
        // height is at least that of an ordinary tool button, so the label lines up with its
        // neighbours.
        const QSize own = QToolButton::sizeHint();
        return layout() ? layout()->sizeHint().expandedTo(QSize(minimumWidth(), own.height())) : own;
    }
    // Narrow, the date inside shortens itself.
    QSize minimumSizeHint() const override
    {
        const QSize own = QToolButton::sizeHint();
        return layout() ? layout()->minimumSize().expandedTo(QSize(minimumWidth(), own.height())) : own;
    }
};

// The search field takes the keyboard when the popover opens.
class SearchPopover final : public QMXPopover {
public:
    using QMXPopover::QMXPopover;
    bool wantsKeyboardFocus() const override { return true; }
};

}

QMXMainToolbar::QMXMainToolbar(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("QMXMainToolbar"));
    // Listens to the criteria of every window, since no object is named when registering, and
    // sorts out its own later. The sender is compared only by address and never dereferenced, so
    // it may already be gone when the queued call runs. While no filter is set, the comparison is
    // skipped and each change refreshes the bar.
    m_criteriaObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
            nullptr, {}, [self = QPointer<QMXMainToolbar>(this)](const platform::Notification& notification) {
                // Setters may run off the main thread: the bar is read only
                // on the main queue. Another window's list says nothing about
                // this bar (and its journals may belong to a context already
                // gone).
                QMetaObject::invokeMethod(
                    qApp,
                    [self, sender = notification.object] {
                        if (!self || (self->m_filter && sender != self->m_filter->criteria().get()))
                            return;
                        self->filterCriteriaWasChanged();
                    },
                    Qt::QueuedConnection);
            });
}

QMXMainToolbar::~QMXMainToolbar()
{
    // Both pointers are guarded: a menu that has already deleted itself after hiding reads as null
    // here and isn't deleted twice. The popover is a child of the toolbar, but deleting it here
    // makes it go while the toolbar's members still exist.
    if (m_searchPopover)
        delete m_searchPopover.data();
    if (m_filterMenu)
        delete m_filterMenu.data();
}

std::shared_ptr<QMFilteredEntriesSelection> QMXMainToolbar::selection() const
{
    // The selection is looked up through the filter on each call rather than stored, so it follows
    // m_filter at once. It is null without a filter, and callers must test for that.
    return m_filter ? QMFilteredEntriesSelection::selectionForFilter(*m_filter) : nullptr;
}

void QMXMainToolbar::setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter)
{
    // The observer belongs to the selection of the filter being replaced.
    if (const auto previous = selection(); previous && m_selectionObserver)
        previous->removeSelectionChangeObserver(m_selectionObserver);
    m_selectionObserver.reset();
    // Must come after the old observer is removed: selection() goes through m_filter, and from
    // here on it answers with the new filter's selection.
    m_filter = std::move(filter);
    if (const auto current = selection()) {
        QPointer<QMXMainToolbar> self(this);
        m_selectionObserver = current->observeSelectionChange([self] {
            if (self)
                self->selectionChanged();
        });
    }
    if (m_filter && m_filter->context()) {
        m_journalsHandler = std::make_shared<QMJournalsChangeHandler>();
        QPointer<QMXMainToolbar> self(this);
        m_journalsHandler->journalsChanged = [self] {
            if (self)
                self->journalsChanged();
        };
        m_journalsObserver = std::make_unique<QMJournalsObserver>(*m_filter->context(), m_journalsHandler);
        m_journalsObserver->setIgnoreChanges(false);
        m_entryChangesObserver = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextObjectsDidChangeNotification, m_filter->context(), {},
            [self](const platform::Notification& notification) {
                // The flag is set while an update is waiting in the queue, so a save that touches
                // the selected entry ten times before the event loop runs again still leads to a
                // single update.
                if (!self || self->m_labelUpdateQueued)
                    return;
                const auto current = self->selection();
                if (!current)
                    return;
                const QSet<QMEntry*> changed = managedObjectsOfType<QMEntry>(notification);
                const QSet<QMEntry*> selected = current->selected();
                // Changes to entries outside the selection can't alter the label and end here,
                // before anything is queued.
                if (!changed.intersects(selected))
                    return;
                // One update for a burst of changes, after the change is done.
                self->m_labelUpdateQueued = true;
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (!self)
                            return;
                        // Cleared before the update, so a change made while the label is being
                        // worked out can queue another one instead of being lost.
                        self->m_labelUpdateQueued = false;
                        self->updateMetadataLabel();
                    },
                    Qt::QueuedConnection);
            });
    } else {
        m_entryChangesObserver = {};
    }
    // Covers a filter set after the bar was built. Before install the first two return at once for
    // want of a bar, and the label update for want of a label.
    refreshItems();
    validateVisibleItems();
    updateMetadataLabel();
}

void QMXMainToolbar::selectionChanged()
{
    // Comes first because it may ask the host for another pane; the items are then refreshed
    // against the state that results.
    trashCheck();
    refreshItems();
    validateVisibleItems();
    updateMetadataLabel();
}

// ---- Items ----

QAction* QMXMainToolbar::addButton(const QString& identifier, const QString& title, const QString& comment,
    const QString& iconName, std::function<void(QWidget*)> clicked)
{
    // Builds the button, wraps it in the bar's action and records it three ways: in m_items for
    // lookup, in m_order for the default order, and in m_iconNames so that followAppearance can
    // draw the icon again. The identifier must be unique, since a second button with the same one
    // would replace the first in m_items.
    auto* button = new QToolButton(m_bar);
    button->setIcon(QMXActionIcon(iconName));
    button->setIconSize(QMXToolbarIconSize(m_bar));
    m_iconNames.insert(identifier, iconName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QString label = QMMainLocalizedString(title, comment);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setObjectName(identifier);
    // The handler gets the button itself, which serves as anchor for menus and popovers and as
    // sender for routed commands.
    connect(button, &QToolButton::clicked, this, [button, clicked] { clicked(button); });
    QAction* action = m_bar->addWidget(button);
    action->setObjectName(identifier);
    action->setText(label);
    m_items.insert(identifier, action);
    m_order.append(identifier);
    return action;
}

void QMXMainToolbar::install(QToolBar* bar)
{
    // Works once: a second call, or a call without a bar, does nothing. The split view and the
    // filter are read while the items are built, so both must be set beforehand; without a split
    // view the bar gets the shorter layout, and without a filter that has a context it gets no
    // notifications button.
    if (m_bar || !bar)
        return;
    m_bar = bar;
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_bar->setIconSize(QMXToolbarIconSize(m_bar));
    buildItems();
    // Building creates all items regardless of state. These calls then hide, enable and label them
    // for the current filter and selection, so the bar is right before the first notification
    // arrives.
    refreshItems();
    validateVisibleItems();
    updateMetadataLabel();
    platform::followAppearance(m_bar, [this](platform::AppearanceChange) { followAppearance(); });
}

void QMXMainToolbar::followAppearance()
{
    if (!m_bar)
        return;
    // Icons are drawn in the button-text colour and sized with the font.
    const QSize size = QMXToolbarIconSize(m_bar);
    m_bar->setIconSize(size);
    for (auto name = m_iconNames.cbegin(); name != m_iconNames.cend(); ++name) {
        if (QToolButton* button = buttonWithIdentifier(name.key())) {
            button->setIcon(QMXActionIcon(name.value()));
            button->setIconSize(size);
        }
    }
    // The index in m_segments is also the mode's raw value, which is why the picture can be chosen
    // from it. Segments aren't in m_iconNames, as their icons are drawn in a colour taken from the
    // palette, and need this loop of their own.
    for (qsizetype index = 0; index < m_segments.size(); ++index) {
        if (QToolButton* segment = m_segments.at(index)) {
            segment->setIcon(
                QMXTimelineModeIcon(QMXTimelineMode(index), segment->palette().color(QPalette::ButtonText)));
            segment->setIconSize(segmentIconSize());
        }
    }
    if (m_metadataText)
        m_metadataText->setFont(metadataLabelFont(m_metadataText->font()));
    if (m_fixedSpace)
        m_fixedSpace->setFixedWidth(fixedSpaceWidth());
    // Comes last because the text of a single entry is formatted with the label's palette colour,
    // and the button around it has to be measured again with the font just set.
    updateMetadataLabel();
}

void QMXMainToolbar::buildItems()
{
    // The order of the calls below is the order on the bar, and the divider spaces rely on it:
    // they add up the items before and after themselves. With a split view the bar follows three
    // columns: sidebar items up to divider 0, switcher and list buttons up to divider 1, then the
    // entry's items. Without one there are no divider spaces, no sidebar or close button and no
    // date label.
    const bool split = m_splitView != nullptr;
    if (split)
        addSidebarItems();
    addPaneSwitcher();
    if (split)
        addSpaceItem(flexibleSpaceIdentifier, new DividerAlignedSpace(m_splitView, 1, m_bar));
    addTrashItems(split);
    addConcealFilterAndSearchButtons();
    if (split)
        addEntryColumnItems();
    addSpaceItem(flexibleSpaceIdentifier, flexibleSpace());
    addButton(moreIdentifier, QStringLiteral("Entry Menu"), QStringLiteral("Shows entry options"),
        QStringLiteral("view-more-horizontal"), [this](QWidget* sender) {
            if (presentEntryMenu)
                presentEntryMenu(sender);
        });
    addButton(newEntryIdentifier, QStringLiteral("New Entry"), QStringLiteral("Create new text entry"),
        QStringLiteral("list-add"), [this](QWidget*) { newEntryButtonClicked(QApplication::keyboardModifiers()); });
    if (!split)
        addNotificationsButton();
}

void QMXMainToolbar::addSpaceItem(const QString& identifier, QWidget* widget)
{
    QAction* action = m_bar->addWidget(widget);
    // All spaces of a kind share the object name, so hiding by that name would hide them together.
    // The key in m_items gets the position added: a flexible space added as the fifth item is
    // stored under its identifier followed by 4. Looking up the bare identifier therefore finds no
    // space.
    action->setObjectName(identifier);
    // Several spaces share an identifier: key them by position.
    m_items.insert(identifier + QString::number(m_order.size()), action);
    m_order.append(identifier);
}

QWidget* QMXMainToolbar::flexibleSpace()
{
    auto* spacer = new QWidget(m_bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

void QMXMainToolbar::addSidebarItems()
{
    // The command goes to the window through the responder chain instead of to the split view, so
    // the toolbar needn't know who owns the sidebar.
    addButton(sideMenuIdentifier, QStringLiteral("Toggle Side Menu"), QStringLiteral("Toggles side menu"),
        QStringLiteral("view-sidebar-left"),
        [this](QWidget* sender) { sendToWindow(QStringLiteral("toggleSidebar:"), sender); });
    // Beside the sidebar button, where it takes no room from the date.
    addNotificationsButton();
    addSpaceItem(sidebarTrackingSeparatorIdentifier, new TrackingSeparator(m_splitView, 0, m_bar));
}

void QMXMainToolbar::addPaneSwitcher()
{
    auto* switcher = new QWidget(m_bar);
    auto* row = new QHBoxLayout(switcher);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Made in the order of the raw values 0 to 3, so that a segment's index in m_segments is its
    // mode. selectedSegment, showTimelineMode and offeredModes depend on this.
    for (qint64 raw = 0; raw <= 3; ++raw) {
        QToolButton* segment = makeSegment(QMXTimelineMode(raw), switcher);
        row->addWidget(segment);
        m_segments.append(segment);
    }
    m_segments.first()->setChecked(true);
    // The four segments go on the bar as one item, so they are hidden and measured together.
    // buttonWithIdentifier gives null for it, since the wrapper is a plain widget.
    QAction* group = m_bar->addWidget(switcher);
    group->setObjectName(timelineSegmentedControlIdentifier);
    m_items.insert(timelineSegmentedControlIdentifier, group);
    m_order.append(timelineSegmentedControlIdentifier);
}

QToolButton* QMXMainToolbar::makeSegment(QMXTimelineMode mode, QWidget* switcher)
{
    const auto raw = qint64(mode);
    auto* segment = new QToolButton(switcher);
    // Checkable but not exclusive by Qt's means: clickedTimelineSelectionControl and
    // showTimelineMode keep exactly one segment checked by setting all of them.
    segment->setCheckable(true);
    segment->setAutoRaise(true);
    segment->setText(QMXTimelineModeTitle(mode));
    // Pictures only: four segments leave room for the date beside them.
    segment->setIcon(QMXTimelineModeIcon(mode, segment->palette().color(QPalette::ButtonText)));
    segment->setIconSize(segmentIconSize());
    segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
    segment->setToolTip(QMXTimelineModeTitle(mode));
    segment->setAccessibleName(QMXTimelineModeTitle(mode));
    segment->setObjectName(QMXTimelineModeImageName(mode));
    // The host says which panes exist (setSelectionDelegate).
    segment->setVisible(
        mode == QMXTimelineMode::timeline || (m_selectionDelegate && m_selectionDelegate->offersWorkPaneWith(raw)));
    connect(segment, &QToolButton::clicked, this, [this, raw] { clickedTimelineSelectionControl(int(raw)); });
    return segment;
}

void QMXMainToolbar::addTrashItems(bool split)
{
    // Both buttons are built for every window and shown only while the trash is selected, see
    // hiddenIdentifiers. The work is done by whoever answers the command along the responder
    // chain.
    addButton(restoreIdentifier, QStringLiteral("Restore Entries"), QStringLiteral("Restores Entries"),
        QStringLiteral("edit-undo"),
        [this](QWidget* sender) { sendToWindow(QMXResponderActions::handleRestoreSelectedEntries, sender); });
    addButton(deleteIdentifier, QStringLiteral("Delete Entries"), QStringLiteral("Permanently Deletes Entries"),
        QStringLiteral("edit-delete"), [this](QWidget* sender) {
            sendToWindow(QMXResponderActions::handlePermanentlyDeletedSelectedEntries, sender);
        });
    // With a split view the divider-aligned space already separates the switcher from the buttons.
    // The pointer is kept so that followAppearance can adjust the width when the scale changes.
    if (!split) {
        m_fixedSpace = new QWidget(m_bar);
        m_fixedSpace->setFixedWidth(fixedSpaceWidth());
        addSpaceItem(spaceIdentifier, m_fixedSpace);
    }
}

int QMXMainToolbar::fixedSpaceWidth()
{
    return QMXScaled(12);
}

void QMXMainToolbar::addConcealFilterAndSearchButtons()
{
    addButton(concealIdentifier, QStringLiteral("Conceal/Reveal Entries"),
        QStringLiteral("Conceals entries in journal"), QStringLiteral("view-visible"),
        [this](QWidget*) { concealButtonClicked(); });
    addButton(filterIdentifier, QStringLiteral("Filter"), QStringLiteral("Filters entries in timeline"),
        QStringLiteral("view-filter"), [this](QWidget* sender) { filterButtonClicked(sender); });
    // Ctrl+F comes from the main menu's Find, which the window controller
    // answers with this button; a second shortcut here would be ambiguous.
    addButton(searchIdentifier, QStringLiteral("Search"), QStringLiteral("Searches through exisiting journal entries"),
        QStringLiteral("edit-find"), [this](QWidget* sender) { searchButtonClicked(sender); });
}

void QMXMainToolbar::addEntryColumnItems()
{
    // This separator ends at divider 1 and also marks where DividerAlignedSpace stops counting
    // buttons, so it has to stay directly behind the list column's buttons.
    addSpaceItem(trackingSeparatorIdentifier, new TrackingSeparator(m_splitView, 1, m_bar));
    addButton(entryCloseIdentifier, QStringLiteral("Close Entry"), QStringLiteral("Button that closes a journal entry"),
        QStringLiteral("window-close"), [this](QWidget*) {
            if (const auto current = selection())
                current->clearAllSelection();
        });
    addMetadataLabel();
}

void QMXMainToolbar::addMetadataLabel()
{
    // The text sits in a separate label inside the button, because that label can shorten itself
    // when room is short. It must remain a direct child of the button: updateMetadataLabel reaches
    // the button through parentWidget.
    auto* label = new MetadataLabelButton(m_bar);
    label->setAutoRaise(true);
    label->setObjectName(metadataLabelIdentifier);
    label->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Date/Time Editor"), QStringLiteral("Present entry date and time editor")));
    // Keeps a clickable area even when the text is empty or fully shortened; both size hints of
    // the button respect it.
    label->setMinimumWidth(40);
    auto* inside = new QHBoxLayout(label);
    inside->setContentsMargins(8, 4, 8, 4);
    m_metadataText = new QMXElidingLabel(label);
    m_metadataText->setFont(metadataLabelFont(m_metadataText->font()));
    m_metadataText->setTextInteractionFlags(Qt::NoTextInteraction);
    // Lets clicks on the text fall through to the button, which opens the date picker.
    m_metadataText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_metadataText);
    connect(label, &QToolButton::clicked, this, [this, label] { presentDatePickerPopover(label); });
    QAction* labelItem = m_bar->addWidget(label);
    labelItem->setObjectName(metadataLabelIdentifier);
    m_items.insert(metadataLabelIdentifier, labelItem);
    m_order.append(metadataLabelIdentifier);
}

void QMXMainToolbar::addNotificationsButton()
{
    // The notifications item needs an object context. This is tried only once, during install, so
    // a filter set later doesn't bring the button back.
    if (!m_filter || !m_filter->context())
        return;
    addButton(notificationsIdentifier, QStringLiteral("Notifications"),
        QStringLiteral("Button that shows the shared-journal notifications"),
        QStringLiteral("preferences-desktop-notification"), [this](QWidget*) {
            if (m_notifications)
                m_notifications->togglePopover();
        });
    // Made after addButton, because the item is attached to the button found under the identifier.
    // The click handler tests the pointer for the same reason: the button exists before the item
    // does.
    m_notifications
        = new QMXNotificationsToolbarItem(buttonWithIdentifier(notificationsIdentifier), *m_filter->context(), this);
    // The chosen entry travels as the value of the sender, and the command starts at the content
    // view controller, like the toolbar's other commands.
    m_notifications->showEntry = [this](QMEntry* entry) {
        platform::CommandRouter::shared().sendAction(QMXResponderActions::handleReadForEntry, m_contentVC.data(),
            platform::ActionSender::withValue<QMEntry*>(entry, this));
    };
}

QToolButton* QMXMainToolbar::buttonWithIdentifier(const QString& identifier) const
{
    QAction* action = m_items.value(identifier);
    // Null for an unknown identifier, before install, and for items that aren't tool buttons, such
    // as the spaces and the switcher. The date label is a tool button and is found.
    return action && m_bar ? qobject_cast<QToolButton*>(m_bar->widgetForAction(action)) : nullptr;
}

int QMXMainToolbar::selectedSegment() const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i] && m_segments[i]->isChecked())
            return i;
    }
    // No segment is checked, which is also the answer before the switcher is built.
    return -1;
}

bool QMXMainToolbar::nothingSelected() const
{
    const auto current = selection();
    // A shown day or an "on this day" date counts as a selection even with no entry selected, so
    // the close button and the date label stay available for those views.
    return !current || (current->selected().isEmpty() && !current->dayViewDate() && !current->onThisDayDate());
}

QSet<QString> QMXMainToolbar::hiddenIdentifiers() const
{
    // The single place that decides which items show; refreshItems and defaultItemIdentifiers both
    // ask it. Example: an ordinary journal without concealment and nothing selected hides restore,
    // delete, conceal, close, the date label and the entry menu. Selecting an entry brings the
    // last three back. Without a filter the outcome is the same as for that first case.
    QSet<QString> hidden;
    const auto criteria = m_filter ? m_filter->criteria() : nullptr;
    const bool trash = criteria && criteria->isTrashJournalSelected();
    if (trash)
        hidden.unite({ timelineSegmentedControlIdentifier, filterIdentifier, searchIdentifier, newEntryIdentifier });
    else
        hidden.unite({ restoreIdentifier, deleteIdentifier });
    const auto journals = criteria ? criteria->journals() : std::nullopt;
    // Concealing works on one journal, so none, several or no journal criterion at all hides the
    // button. The size is tested before begin() is dereferenced, and that order must stay.
    if (!journals || journals->size() != 1 || !(*journals->begin())->concealValue())
        hidden.insert(concealIdentifier);
    const bool nothing = nothingSelected();
    if (nothing)
        hidden.unite({ entryCloseIdentifier, metadataLabelIdentifier });
    // The entry menu needs an entry outside the trash; in the trash it stays hidden even with
    // entries selected.
    if (trash || nothing)
        hidden.insert(moreIdentifier);
    return hidden;
}

QStringList QMXMainToolbar::defaultItemIdentifiers() const
{
    const QSet<QString> hidden = hiddenIdentifiers();
    QStringList result;
    // Computed from the recorded order and the hiding rules, without looking at what the bar
    // shows. visibleItemIdentifiers reads the actions' actual state instead, and the two agree
    // after refreshItems.
    for (const QString& identifier : m_order) {
        if (!hidden.contains(identifier))
            result.append(identifier);
    }
    return result;
}

QStringList QMXMainToolbar::visibleItemIdentifiers() const
{
    QStringList result;
    if (!m_bar)
        return result;
    for (QAction* action : m_bar->actions()) {
        if (action->isVisible() && !action->objectName().isEmpty())
            result.append(action->objectName());
    }
    return result;
}

void QMXMainToolbar::refreshItems()
{
    if (!m_bar)
        return;
    // The bar keeps every item in its place; hidden ones are only not shown,
    // which leaves the others in the default order.
    const QSet<QString> hidden = hiddenIdentifiers();
    for (QAction* action : m_bar->actions()) {
        // Visibility is set on the action, not on the button: a QToolBar manages its widgets
        // through their actions, and the divider spaces read action->isVisible() when they add up
        // widths.
        if (!action->objectName().isEmpty())
            action->setVisible(!hidden.contains(action->objectName()));
    }
    // The spaces that follow the columns depend on which items show.
    for (QAction* action : m_bar->actions()) {
        if (auto* space = dynamic_cast<DividerSpace*>(m_bar->widgetForAction(action)))
            space->updateGeometry();
    }
}

void QMXMainToolbar::validateVisibleItems()
{
    if (!m_bar)
        return;
    // Sets only whether items are enabled; hiding is left to refreshItems. Identifiers that
    // weren't built, such as the date label without a split view, are skipped by the lookup in
    // enable.
    const auto current = selection();
    const bool anySelected = current && !current->selected().isEmpty();
    const bool trash = m_filter && m_filter->criteria()->isTrashJournalSelected();
    auto enable = [this](const QString& identifier, bool enabled) {
        if (QAction* action = m_items.value(identifier))
            action->setEnabled(enabled);
    };
    enable(restoreIdentifier, anySelected);
    enable(deleteIdentifier, anySelected);
    enable(entryCloseIdentifier, true);
    enable(moreIdentifier, true);
    // In the trash the date can still be read, but the disabled label won't open the date picker.
    enable(metadataLabelIdentifier, !trash);
    enable(newEntryIdentifier, !trash);
}

void QMXMainToolbar::trashCheck()
{
    // The switcher is hidden in the trash, so someone in another pane would have no button to get
    // back; the host is asked to show the timeline. Nothing happens if the timeline is already
    // checked, which avoids asking again on every criteria change.
    if (m_filter && m_filter->criteria()->isTrashJournalSelected() && selectedSegment() != 0 && m_selectionDelegate)
        m_selectionDelegate->setWorkPaneWith(qint64(QMXTimelineMode::timeline));
}

QString QMXMainToolbar::metadataLabelText() const
{
    return m_metadataText ? m_metadataText->text() : QString();
}

void QMXMainToolbar::updateMetadataLabel()
{
    if (!m_metadataText)
        return;
    const auto current = selection();
    const QMToolbarMetadataFormatter formatter;
    QString text;
    // The cases are tried from the most specific on. One selected entry wins over a shown day; "on
    // this day" and the day view win over several selected entries. With three entries selected in
    // a day view, the label therefore shows the day. If no case fits, the text becomes empty.
    if (current && current->selected().size() == 1) {
        // Sorted by edit date the label keeps what it shows.
        if (m_filter && m_filter->criteria()->sortBy() == 1)
            return;
        QMEntry* entry = *current->selected().begin();
        // An entry without a valid creation date clears the label rather than leaving the previous
        // entry's date there.
        text = entry->creationDate().isValid()
            ? formatter.singleEntryString(*entry, m_metadataText->palette().color(QPalette::WindowText)).string()
            : QString();
    } else if (current && current->onThisDayDate() && m_filter && m_filter->context()) {
        QMTodayEntriesManager manager(*m_filter->context());
        text = formatter.onThisDayString(*current->onThisDayDate(), manager).string();
    } else if (current && current->dayViewDate()) {
        text = formatter.dayViewString(*current->dayViewDate()).string();
    } else if (current && current->selected().size() > 1) {
        text = formatter.multipleEntriesString(current->selected());
    }
    m_metadataText->setText(text);
    if (QWidget* button = m_metadataText->parentWidget()) {
        // The button takes its size from the inner layout. Without dropping the layout's cached
        // size and telling the bar, a longer date would be cut to the width of the previous one.
        button->layout()->invalidate();
        button->updateGeometry();
    }
}

void QMXMainToolbar::filterCriteriaWasChanged()
{
    // The label isn't updated here, as its text follows the selection and the selected entries,
    // which have observers of their own.
    trashCheck();
    refreshItems();
    validateVisibleItems();
}

void QMXMainToolbar::journalsChanged()
{
    // A journal's concealment setting may have changed, which decides whether the conceal button
    // shows.
    refreshItems();
    validateVisibleItems();
}

// ---- Actions ----

void QMXMainToolbar::sendToWindow(const QString& action, QWidget* sender)
{
    platform::CommandRouter::shared().sendAction(action, m_contentVC.data(), platform::ActionSender(sender));
}

void QMXMainToolbar::showTimelineMode(QMXTimelineMode mode)
{
    // Only mirrors a pane change made elsewhere. setChecked doesn't emit clicked, so neither the
    // delegate nor the event tracking is called, and the host can use this while switching panes
    // without starting the switch again.
    timelineMode = mode;
    const int segment = int(mode);
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i])
            m_segments[i]->setChecked(i == segment);
    }
}

QMXDatePickerPopover* QMXMainToolbar::datePickerPopover() const
{
    return m_datePicker.data();
}

void QMXMainToolbar::presentDatePickerPopover(QWidget* sender)
{
    const auto current = selection();
    // The picker edits exactly one entry. For several entries, or for a day view without a
    // selected one, the label shows text but a click does nothing.
    if (!sender || !current || current->selected().size() != 1)
        return;
    // An open picker is closed before the pointer is given the new one, as afterwards there would
    // be no way to reach it. Its close block then deletes it, using deleteLater because the block
    // is called by the popover itself.
    if (m_datePicker)
        m_datePicker->close();
    m_datePicker = QMXDatePickerPopover::popoverForEntries({ *current->selected().begin() }, this);
    m_datePicker->didCloseBlock = [](QMXPopover* popover) { popover->deleteLater(); };
    m_datePicker->show(sender->rect(), sender, platform::Popover::Edge::Bottom);
}

void QMXMainToolbar::setSelectionDelegate(QMXMainToolbarDelegate* delegate)
{
    m_selectionDelegate = delegate;
    for (int i = 0; i < m_segments.size(); ++i) {
        // Segment 0, the timeline, stays visible even when the delegate is set to null; the others
        // need the delegate's consent.
        if (m_segments[i])
            m_segments[i]->setVisible(i == 0 || (delegate && delegate->offersWorkPaneWith(i)));
    }
}

QList<qint64> QMXMainToolbar::offeredModes() const
{
    QList<qint64> modes;
    for (int i = 0; i < m_segments.size(); ++i) {
        // isHidden tells whether the segment itself was hidden. isVisible would also be false
        // while the window isn't shown or the whole switcher is hidden for the trash. With a
        // delegate that offers 1 and 3, the result is 0, 1, 3.
        if (m_segments[i] && !m_segments[i]->isHidden())
            modes.append(i);
    }
    return modes;
}

void QMXMainToolbar::clickedTimelineSelectionControl(int segment)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        // A click on the segment already checked has just unchecked it, as the buttons are only
        // checkable. Setting all four again restores it, so one always stays down.
        if (m_segments[i])
            m_segments[i]->setChecked(i == segment);
    }
    // Values outside 1 to 3 fall back to the timeline: 2 stays 2, while -1 and 4 become 0.
    const int mode = segment >= 1 && segment <= 3 ? segment : 0;
    QMEventTrackingManager::trackJournalViewSelected(QMJournalView(mode));
    if (m_selectionDelegate)
        m_selectionDelegate->setWorkPaneWith(mode);
}

void QMXMainToolbar::concealButtonClicked()
{
    const auto journals = m_filter ? m_filter->criteria()->journals() : std::nullopt;
    // Same rule of exactly one journal as in hiddenIdentifiers, tested again because the criteria
    // are read afresh at the click.
    if (!journals || journals->size() != 1)
        return;
    QMJournal* journal = *journals->begin();
    auto& concealed = QMConcealedJournalsManager::shared();
    // The manager's set of revealed journals decides the direction, so the button keeps no state
    // of its own: a journal found there is concealed again, any other is revealed for the time
    // being.
    if (concealed.journalsOfRevealedEntries().contains(journal))
        concealed.reconcealAllEntriesInJournal(journal);
    else
        concealed.temporarilyRevealAllEntriesInJournal(journal);
}

void QMXMainToolbar::filterButtonClicked(QWidget* sender)
{
    if (!m_filter || !sender)
        return;
    // A menu from an earlier click may still be waiting for its deletion. It is scheduled rather
    // than deleted on the spot, and a second deleteLater on the same object does no harm.
    if (m_filterMenu)
        m_filterMenu->deleteLater();
    auto* menu = new QMXFilterMenu(m_filter, sender);
    m_filterMenu = menu;
    // A menu lives for one opening; the popovers it opens belong to the button.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    platform::CommandRouter::shared().attachMenu(menu);
    // popup returns at once, so the menu has to live on the heap and clean up after itself when it
    // hides. It opens 5 pixels below the button's lower edge.
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 5)));
}

SearchPopoverViewController* QMXMainToolbar::searchController() const
{
    // Null until the search button has been used for the first time, since the popover is only
    // made then.
    return m_searchPopover ? qobject_cast<SearchPopoverViewController*>(m_searchPopover->contentViewController())
                           : nullptr;
}

void QMXMainToolbar::searchButtonClicked(QWidget* sender)
{
    // Made at the first click and kept, so later clicks reuse the same controller. The controller
    // gets its responder, criteria and popover first; the host's configureSearchController hook
    // then sees it fully set up, and only after that does it become the popover's content.
    if (!m_searchPopover) {
        auto* popover = new SearchPopover(this);
        popover->setBehavior(platform::Popover::Behavior::Semitransient);
        QMXSetPopoverDisableVibrancy(popover, true);
        auto* controller = new SearchPopoverViewController(popover);
        controller->setSecondaryResponder(m_contentVC.data());
        controller->setCriteria(m_filter ? m_filter->criteria() : nullptr);
        controller->setPopover(popover);
        if (configureSearchController)
            configureSearchController(controller);
        popover->setContentViewController(controller);
        m_searchPopover = popover;
    }
    // The button works as a switch: a click while the popover is open closes it. Without a sender
    // there is nothing to anchor it to, so the call can close the popover but not open it.
    if (m_searchPopover->isShown()) {
        m_searchPopover->close();
        return;
    }
    if (sender)
        m_searchPopover->show(QRect(), sender, platform::Popover::Edge::Bottom);
}

void QMXMainToolbar::newEntryButtonClicked(Qt::KeyboardModifiers modifiers)
{
    bool inNewWindow = QMXPrefs::s().shouldOpenEntryInNewWindow();
    // Exactly Ctrl, the Linux counterpart of Command, turns the preference round.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier)
        inNewWindow = !inNewWindow;
    sendToWindow(inNewWindow ? QMXResponderActions::handleNewEntryInNewWindow : QMXResponderActions::handleNewEntry,
        buttonWithIdentifier(newEntryIdentifier));
}
