// A journal window's right column: five panes, one shown at a time, chosen by the selection.
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"

#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/QMXJournalSummaryViewController.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewController.h"
#include "Quillmark/OnThisDay/QMXOnThisDayViewController.h"

#include "QMXKit/Extensions/NoKeyboardTabView.h"

#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QLocale>
#include <QTabBar>
#include <QTimeZone>

// Shows one of five child panes in a tab view without a visible tab bar, and lets the selection of
// the shared filter pick it. Each selection change runs
// updateDisplayModeBasedOnCurrentlySelected(), which sets the mode and hands the date to the day
// or on-this-day pane. The children are made here, before any view exists; viewDidLoad() adds
// their views as pages in the order of the mode numbers, so a mode doubles as a page index. A null
// filter leaves no selection manager, and the mode then changes only through setDisplayMode().
QMXDetailAreaViewController::QMXDetailAreaViewController(
    std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent)
    : platform::ViewController(parent)
    , m_filter(std::move(filter))
{
    if (m_filter)
        m_selectionManager = QMFilteredEntriesSelection::selectionForFilter(*m_filter);
    // The callback holds a plain pointer to this controller, so the destructor has to remove the
    // observer.
    if (m_selectionManager)
        m_selectionObserver
            = m_selectionManager->observeSelectionChange([this] { updateDisplayModeBasedOnCurrentlySelected(); });
    m_entryDisplay = QMXEntryDisplayViewController::createFromStoryboard();
    // The storyboard functions take no parent, so ownership is set by hand here and for the
    // several-entries pane.
    m_entryDisplay->setParent(this);
    m_entryDisplay->setResultsController(m_filter);
    m_journalSummary = new QMXJournalSummaryViewController(this);
    m_journalSummary->setFilter(m_filter);
    m_multipleEntries = QMXMultipleEntryViewController::createFromStoryboard();
    m_multipleEntries->setParent(this);
    m_multipleEntries->setFilter(m_filter);
    m_day = QMXDayViewController::controllerFor(std::nullopt, nullptr, this);
    m_day->setFilter(m_filter);
    m_onThisDay
        = new QMXOnThisDayViewController(m_filter ? m_filter->context() : nullptr, m_filter, m_selectionManager, this);
}

QMXDetailAreaViewController::~QMXDetailAreaViewController()
{
    // The selection manager is shared and can outlive this controller; an observer left in it
    // would call into a destroyed object.
    if (m_selectionManager && m_selectionObserver)
        m_selectionManager->removeSelectionChangeObserver(m_selectionObserver);
    m_concealObserver.reset();
}

QWidget* QMXDetailAreaViewController::loadView()
{
    m_tabView = new NoKeyboardTabView;
    m_tabView->tabBar()->hide();
    m_tabView->setDocumentMode(true);
    return m_tabView;
}

void QMXDetailAreaViewController::viewDidLoad()
{
    // One page per mode, at the mode's number.
    for (const QMXDetailAreaDisplayMode mode : { QMXDetailAreaEntry, QMXDetailAreaJournalSummary,
             QMXDetailAreaMultipleEntries, QMXDetailAreaDay, QMXDetailAreaOnThisDay })
        m_tabView->addTab(childForMode(mode)->view(), QString());
    // Needed because setDisplayMode() before loading stores the mode without a tab view to switch.
    // If mode 1 was stored, the tab view still stands at page 0, and a later setDisplayMode(1)
    // would return early and leave the wrong page showing.
    m_tabView->setCurrentIndex(m_displayMode);
    updateDisplayModeBasedOnCurrentlySelected();
    m_concealObserver = platform::NotificationCenter::defaultCenter().addObserver(
        shouldReconcealAllEntries, nullptr, {}, [this](const platform::Notification&) { handleConcealContentEvent(); });
}

platform::ViewController* QMXDetailAreaViewController::childForMode(QMXDetailAreaDisplayMode mode) const
{
    switch (mode) {
    case QMXDetailAreaEntry:
        return m_entryDisplay;
    case QMXDetailAreaJournalSummary:
        return m_journalSummary;
    case QMXDetailAreaMultipleEntries:
        return m_multipleEntries;
    case QMXDetailAreaDay:
        return m_day;
    case QMXDetailAreaOnThisDay:
        return m_onThisDay;
    default:
        return nullptr;
    }
}

void QMXDetailAreaViewController::setDisplayMode(QMXDetailAreaDisplayMode mode)
{
    // An unchanged mode does nothing, so m_displayMode and the current page must be kept equal
    // once the view is loaded.
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    if (m_tabView && childForMode(mode))
        m_tabView->setCurrentIndex(mode);
}

void QMXDetailAreaViewController::updateDisplayModeBasedOnCurrentlySelected()
{
    if (!m_selectionManager)
        return;
    const qsizetype count = m_selectionManager->selected().size();
    const QLocale locale;
    // The order of the tests is the priority: a day date wins over an on-this-day date, and both
    // win over the bare count. A day date with three selected entries gives mode 3; an on-this-day
    // date gives mode 2 with two entries and mode 4 with one. Without dates, one entry gives mode
    // 0, none gives 1 and three give 2.
    if (const auto day = m_selectionManager->dayViewDate()) {
        setDisplayMode(QMXDetailAreaDay);
        // Set outside setDisplayMode(), which returns early when the pane already shows, so moving
        // from one day to another still updates the date.
        m_day->setCurrentDate(day->dateIn(QTimeZone::systemTimeZone()));
    } else if (const auto onThisDay = m_selectionManager->onThisDayDate(); onThisDay && count >= 2) {
        // Entries handed in for a day of past years (the calendar's and the
        // day page's "On This Day"): their cards under year headers.
        setDisplayMode(QMXDetailAreaMultipleEntries);
    } else if (onThisDay) {
        setDisplayMode(QMXDetailAreaOnThisDay);
        m_onThisDay->setCurrentDate(onThisDay->dateIn(QTimeZone::systemTimeZone()));
    } else if (count == 1) {
        setDisplayMode(QMXDetailAreaEntry);
    } else if (count == 0) {
        setDisplayMode(QMXDetailAreaJournalSummary);
    } else {
        setDisplayMode(QMXDetailAreaMultipleEntries);
    }
}

void QMXDetailAreaViewController::handleConcealContentEvent()
{
    if (!m_filter)
        return;
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_filter);
    // One concealed entry among five clears all five, not just the concealed one.
    if (selection && selection->containsConcealedEntries())
        selection->clearAllSelection();
}

QWidget* QMXDetailAreaViewController::initialFirstResponder()
{
    platform::ViewController* shown = childForMode(m_displayMode);
    return shown ? shown->initialFirstResponder() : view();
}
