// The list column's commands: choosing panes, selecting, printing and sorting every listed entry,
// the filters, the journal settings, and the menus they are validated for.
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"

#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"
#include "Quillmark/Map/QMMEntriesMapViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/ui/ResponderChain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <typeinfo>

namespace {

// Commands the host hands on to the responder after it, as they came.
const QStringList& passedOnActions()
{
    // Responding, performing and validating all consult this one list, so a selector added here is
    // handled alike in the three.
    static const QStringList actions { QStringLiteral("toggleJournalPickerVisibility:"),
        QStringLiteral("handleNewWindowForJournal:") };
    return actions;
}

const QStringList& sortActions()
{
    static const QStringList actions { QStringLiteral("sortAscending:"), QStringLiteral("sortDescending:") };
    return actions;
}

const QHash<QString, int>& paneActions()
{
    // Used for validation only; the switching itself runs through hostCommands(). A new pane
    // command needs an entry in both tables, or its menu item is neither checked nor tested for an
    // existing pane.
    static const QHash<QString, int> tags {
        { QStringLiteral("changeWorkPaneToTimeline:"), WorkPaneViewController::timeline },
        { QStringLiteral("changeWorkPaneToCalendar:"), WorkPaneViewController::calendar },
        { QStringLiteral("changeWorkPaneToPhotos:"), WorkPaneViewController::photos },
        { QStringLiteral("changeWorkPaneToMaps:"), WorkPaneViewController::map },
    };
    return tags;
}

QMenu* menuOfControl(QWidget* control)
{
    // Both classes are tried because each declares its own menu() and their common base
    // QAbstractButton has none. Other widgets give null.
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->menu();
    if (auto* button = qobject_cast<QToolButton*>(control))
        return button->menu();
    return nullptr;
}

QWidget* widgetOfSender(const platform::ActionSender& sender)
{
    // Null for a missing sender and for one that is not a widget, such as a QAction; the callers
    // accept null.
    return qobject_cast<QWidget*>(sender.object());
}

} // namespace

void QMXJournalContentsViewController::switcherButtonClicked(QObject* sender)
{
    bool hasTag = false;
    // The flag, not the number, tells whether there is a tag, so a tag of 0 still switches panes.
    // A null sender or a missing or non-numeric property leaves the pane as it is.
    const int tag = sender ? sender->property("tag").toInt(&hasTag) : 0;
    if (hasTag)
        setActiveWorkPane(tag);
}

QList<QMEntry*> QMXJournalContentsViewController::resultEntries() const
{
    QList<QMEntry*> entries;
    if (!m_filter)
        return entries;
    const QList<QMFetchedResultsItem> items = m_filter->resultsWithSections(false);
    entries.reserve(items.size());
    for (const QMFetchedResultsItem& item : items) {
        // Items that hold something other than an entry are skipped, so the result may be shorter
        // than the reserved size.
        if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
            entries.append(entry);
    }
    return entries;
}

void QMXJournalContentsViewController::selectAllEntriesButtonAction()
{
    const auto selection = QMXWorkPaneSelection::selectionForFilter(m_filter.get());
    if (!selection)
        return;
    selection->selectEntries(resultEntries());
}

void QMXJournalContentsViewController::sendMenuPreviewSelection()
{
    // Previews every listed entry, whatever is selected, as does printing below.
    QMXEntryPrinting::previewEntries(resultEntries());
}

void QMXJournalContentsViewController::sendMenuPrintSelection()
{
    QMXEntryPrinting::printEntries(resultEntries());
}

namespace {

void sortWindowAscending(const QMXFilter& filter, bool ascending)
{
    // The order is written twice: to the criteria of this window's filter and to the shared
    // preferences. The preference is stored even when the window has no filter.
    if (filter && filter->criteria())
        filter->criteria()->setSortAscending(ascending);
    if (QMPrefs* prefs = QMPrefs::sharedPrefs())
        prefs->setSortAscending(ascending);
}

} // namespace

void QMXJournalContentsViewController::sortAscending()
{
    sortWindowAscending(m_filter, true);
}

void QMXJournalContentsViewController::sortDescending()
{
    sortWindowAscending(m_filter, false);
}

void QMXJournalContentsViewController::clearAllFiltersAction()
{
    if (m_filter && m_filter->criteria())
        m_filter->criteria()->clearAllFiltersButJournal();
}

void QMXJournalContentsViewController::showSenderMenu(QWidget* sender)
{
    QMenu* menu = sender ? menuOfControl(sender) : nullptr;
    // The point is the sender's lower left corner: for a button 24 pixels high, (0, 24) in its own
    // coordinates, mapped to the screen. popup() returns at once and does not wait for a choice.
    if (menu)
        menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
}

void QMXJournalContentsViewController::showNewJournalPropertiesPopoverForJournal(QMJournal* journal, QWidget*)
{
    if (journal) {
        QMXShowJournalSettings(journal);
        return;
    }
    // A new journal goes the way the menu's New Journal goes, which a
    // locked program refuses.
    platform::ResponderChain::tryToPerform(this, QStringLiteral("handleNewJournal:"), platform::ActionSender(this));
}

void QMXJournalContentsViewController::showPopoverForNewJournalAction(QWidget* sender)
{
    // The null journal is what selects the new-journal path; a real one would open its settings.
    showNewJournalPropertiesPopoverForJournal(nullptr, sender);
}

bool QMXJournalContentsViewController::sortsShownPane() const
{
    const WorkPaneViewController* shown = m_activeViewController.data();
    // Without a pane sorting stays enabled, as the sort commands write to the criteria and
    // preferences and need no pane.
    if (!shown)
        return true;
    // Exactly these panes: a pane made from one of them still sorts.
    const std::type_info& kind = typeid(*shown);
    return kind != typeid(CalendarViewController) && kind != typeid(QMMEntriesMapViewController);
}

namespace {

using Host = QMXJournalContentsViewController;
using Command = void (*)(Host&, const platform::ActionSender&);

// The commands the host runs itself, by selector: one table answers both
// whether it responds and what it does.
const QHash<QString, Command>& hostCommands()
{
    // The lambdas capture nothing, so they convert to plain function pointers, and a lookup of an
    // unknown selector yields null, which performAction() relies on. "selectAll:" is absent
    // because its answer depends on the active pane.
    static const QHash<QString, Command> commands {
        { QStringLiteral("changeWorkPaneToTimeline:"), [](Host& h, const auto&) { h.changeWorkPaneToTimeline(); } },
        { QStringLiteral("changeWorkPaneToCalendar:"), [](Host& h, const auto&) { h.changeWorkPaneToCalendar(); } },
        { QStringLiteral("changeWorkPaneToPhotos:"), [](Host& h, const auto&) { h.changeWorkPaneToPhotos(); } },
        { QStringLiteral("changeWorkPaneToMaps:"), [](Host& h, const auto&) { h.changeWorkPaneToMaps(); } },
        { QStringLiteral("handleShowLocationForEntry:"),
            [](Host& h, const platform::ActionSender& s) { h.handleShowLocationForEntry(QMXEntryOfSender(s)); } },
        { QStringLiteral("selectAllEntriesButtonAction:"),
            [](Host& h, const auto&) { h.selectAllEntriesButtonAction(); } },
        { QStringLiteral("switcherButtonClicked:"),
            [](Host& h, const platform::ActionSender& s) { h.switcherButtonClicked(s.object()); } },
        { QStringLiteral("sendMenuPreviewSelection:"), [](Host& h, const auto&) { h.sendMenuPreviewSelection(); } },
        { QStringLiteral("sendMenuPrintSelection:"), [](Host& h, const auto&) { h.sendMenuPrintSelection(); } },
        { QStringLiteral("sortAscending:"), [](Host& h, const auto&) { h.sortAscending(); } },
        { QStringLiteral("sortDescending:"), [](Host& h, const auto&) { h.sortDescending(); } },
        { QStringLiteral("clearAllFiltersAction:"), [](Host& h, const auto&) { h.clearAllFiltersAction(); } },
        { QStringLiteral("showSenderMenu:"),
            [](Host&, const platform::ActionSender& s) { Host::showSenderMenu(widgetOfSender(s)); } },
        { QStringLiteral("showPopoverForNewJournalAction:"),
            [](Host& h, const platform::ActionSender& s) { h.showPopoverForNewJournalAction(widgetOfSender(s)); } },
        { QStringLiteral("showNewJournalPropertiesPopoverForJournal:sender:"),
            [](Host& h, const platform::ActionSender& s) {
                // value() gives a pointer to the carried journal pointer, or null when the sender
                // carries none. No value and a null journal therefore both lead to a new journal.
                QMJournal* const* journal = s.value<QMJournal*>();
                h.showNewJournalPropertiesPopoverForJournal(journal ? *journal : nullptr, widgetOfSender(s));
            } },
    };
    return commands;
}

} // namespace

bool QMXJournalContentsViewController::respondsToAction(const QString& selector) const
{
    // Select All picks every entry while the list of entries shows; in
    // another pane it is the other responders'.
    if (selector == QLatin1String("selectAll:"))
        return isTimelineActive();
    // The passed-on selectors count as answered here even though another responder does the work;
    // whether one exists shows only when they are performed or validated.
    return hostCommands().contains(selector) || passedOnActions().contains(selector)
        || platform::ViewController::respondsToAction(selector);
}

bool QMXJournalContentsViewController::performAction(const QString& selector, const platform::ActionSender& sender)
{
    // In any pane but the timeline this falls through to the base class, in line with
    // respondsToAction().
    if (selector == QLatin1String("selectAll:") && isTimelineActive()) {
        selectAllEntriesButtonAction();
        return true;
    }
    if (passedOnActions().contains(selector)) {
        // The search must start after this object. Starting at this object would find it again,
        // since it claims these selectors, and the call would recurse without end. The result is
        // false when there is no next responder or none takes the command.
        QObject* next = platform::ResponderChain::nextResponder(this);
        return next && platform::ResponderChain::tryToPerform(next, selector, sender);
    }
    // True means that the command was found and run, not that it had an effect:
    // "switcherButtonClicked:" from a sender without a tag still returns true.
    if (const Command command = hostCommands().value(selector)) {
        command(*this, sender);
        return true;
    }
    return platform::ViewController::performAction(selector, sender);
}

bool QMXJournalContentsViewController::validateAction(const QString& selector, QAction* item) const
{
    if (selector == QLatin1String("selectAll:"))
        return isTimelineActive();
    if (sortActions().contains(selector))
        return sortsShownPane();
    if (passedOnActions().contains(selector)) {
        // Enabled as the responder it goes to has it.
        QObject* next = platform::ResponderChain::nextResponder(const_cast<QMXJournalContentsViewController*>(this));
        // Starts at the next responder for the same reason as in performAction(), so the item is
        // judged by the object that would really run it. With no such target the item is disabled.
        QObject* target = next ? platform::ResponderChain::targetForAction(next, selector) : nullptr;
        platform::Responder* responder = target ? platform::ResponderChain::responderFor(target) : nullptr;
        return responder && responder->validateAction(selector, item);
    }
    // Everything that is neither Select All, sorting, passed on nor a pane choice is left to the
    // base class, including the other commands in the host's table.
    if (!paneActions().contains(selector))
        return platform::ViewController::validateAction(selector, item);
    const bool trash = m_filter && m_filter->criteria() && m_filter->criteria()->isTrashJournalSelected();
    const int tag = paneActions().value(selector);
    // The check mark is set before the enabled state is returned, so it also follows the active
    // pane on an item that ends up disabled. With the calendar active, the calendar item is
    // checked and the other three are unchecked.
    if (item)
        item->setChecked(tag == m_activeWorkPaneTag);
    // Only the panes that exist are offered, and none while the Trash shows.
    return !trash && hasPaneForTag(tag);
}
