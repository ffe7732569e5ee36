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
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->menu();
    if (auto* button = qobject_cast<QToolButton*>(control))
        return button->menu();
    return nullptr;
}

QWidget* widgetOfSender(const platform::ActionSender& sender)
{
    return qobject_cast<QWidget*>(sender.object());
}

} // namespace

void QMXJournalContentsViewController::switcherButtonClicked(QObject* sender)
{
    bool hasTag = false;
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
    QMXEntryPrinting::previewEntries(resultEntries());
}

void QMXJournalContentsViewController::sendMenuPrintSelection()
{
    QMXEntryPrinting::printEntries(resultEntries());
}

namespace {

void sortWindowAscending(const QMXFilter& filter, bool ascending)
{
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
    showNewJournalPropertiesPopoverForJournal(nullptr, sender);
}

bool QMXJournalContentsViewController::sortsShownPane() const
{
    const WorkPaneViewController* shown = m_activeViewController.data();
    if (!shown)
        return true;
    // Exactly these panes: a pane made from one of them still sorts.
    const std::type_info& kind = typeid(*shown);
    return kind != typeid(CalendarViewController) && kind != typeid(QMMEntriesMapViewController);
}

bool QMXJournalContentsViewController::respondsToAction(const QString& selector) const
{
    static const QStringList actions { QStringLiteral("handleShowLocationForEntry:"),
        QStringLiteral("switcherButtonClicked:"), QStringLiteral("selectAllEntriesButtonAction:"),
        QStringLiteral("sendMenuPreviewSelection:"), QStringLiteral("sendMenuPrintSelection:"),
        QStringLiteral("clearAllFiltersAction:"), QStringLiteral("showSenderMenu:"),
        QStringLiteral("showPopoverForNewJournalAction:"),
        QStringLiteral("showNewJournalPropertiesPopoverForJournal:sender:") };
    // Select All picks every entry while the list of entries shows; in
    // another pane it is the other responders'.
    if (selector == QLatin1String("selectAll:"))
        return isTimelineActive();
    return actions.contains(selector) || paneActions().contains(selector) || sortActions().contains(selector)
        || passedOnActions().contains(selector) || platform::ViewController::respondsToAction(selector);
}

bool QMXJournalContentsViewController::performAction(const QString& selector, const platform::ActionSender& sender)
{
    if (selector == QLatin1String("changeWorkPaneToTimeline:"))
        changeWorkPaneToTimeline();
    else if (selector == QLatin1String("changeWorkPaneToCalendar:"))
        changeWorkPaneToCalendar();
    else if (selector == QLatin1String("changeWorkPaneToPhotos:"))
        changeWorkPaneToPhotos();
    else if (selector == QLatin1String("changeWorkPaneToMaps:"))
        changeWorkPaneToMaps();
    else if (selector == QLatin1String("handleShowLocationForEntry:"))
        handleShowLocationForEntry(QMXEntryOfSender(sender));
    else if (selector == QLatin1String("selectAllEntriesButtonAction:")
        || (selector == QLatin1String("selectAll:") && isTimelineActive()))
        selectAllEntriesButtonAction();
    else if (selector == QLatin1String("switcherButtonClicked:"))
        switcherButtonClicked(sender.object());
    else if (selector == QLatin1String("sendMenuPreviewSelection:"))
        sendMenuPreviewSelection();
    else if (selector == QLatin1String("sendMenuPrintSelection:"))
        sendMenuPrintSelection();
    else if (selector == QLatin1String("sortAscending:"))
        sortAscending();
    else if (selector == QLatin1String("sortDescending:"))
        sortDescending();
    else if (selector == QLatin1String("clearAllFiltersAction:"))
        clearAllFiltersAction();
    else if (selector == QLatin1String("showSenderMenu:"))
        showSenderMenu(widgetOfSender(sender));
    else if (selector == QLatin1String("showPopoverForNewJournalAction:"))
        showPopoverForNewJournalAction(widgetOfSender(sender));
    else if (selector == QLatin1String("showNewJournalPropertiesPopoverForJournal:sender:")) {
        QMJournal* const* journal = sender.value<QMJournal*>();
        showNewJournalPropertiesPopoverForJournal(journal ? *journal : nullptr, widgetOfSender(sender));
    } else if (passedOnActions().contains(selector)) {
        QObject* next = platform::ResponderChain::nextResponder(this);
        return next && platform::ResponderChain::tryToPerform(next, selector, sender);
    } else
        return platform::ViewController::performAction(selector, sender);
    return true;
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
        QObject* target = next ? platform::ResponderChain::targetForAction(next, selector) : nullptr;
        platform::Responder* responder = target ? platform::ResponderChain::responderFor(target) : nullptr;
        return responder && responder->validateAction(selector, item);
    }
    if (!paneActions().contains(selector))
        return platform::ViewController::validateAction(selector, item);
    const bool trash = m_filter && m_filter->criteria() && m_filter->criteria()->isTrashJournalSelected();
    const int tag = paneActions().value(selector);
    if (item)
        item->setChecked(tag == m_activeWorkPaneTag);
    // Only the panes that exist are offered, and none while the Trash shows.
    return !trash && hasPaneForTag(tag);
}
