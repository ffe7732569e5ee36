#pragma once
// The right-hand column of a journal window: five panes, one shown at a
// time, chosen by the window's selection alone: the entry display for one
// selected entry (mode 0), the journal summary when nothing is selected
// (1), the several-entries view (2; with an on-this-day date, its cards
// under year headers), the day view (3) and the on-this-day view (4, a date
// with fewer than two entries). Entries of concealed journals leave the
// selection when the journals are concealed again.
//
// Main thread only.

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/ViewController.h"

#include <memory>

class NoKeyboardTabView;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMXDayViewController;
class QMXEntryDisplayViewController;
class QMXJournalSummaryViewController;
class QMXMultipleEntryViewController;
class QMXOnThisDayViewController;

enum QMXDetailAreaDisplayMode : int {
    QMXDetailAreaEntry = 0,
    QMXDetailAreaJournalSummary = 1,
    QMXDetailAreaMultipleEntries = 2,
    QMXDetailAreaDay = 3,
    QMXDetailAreaOnThisDay = 4,
};

class QMXDetailAreaViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXDetailAreaViewController(
        std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent = nullptr);
    ~QMXDetailAreaViewController() override;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    QMXEntryDisplayViewController* entryDisplayViewController() const { return m_entryDisplay; }
    QMXJournalSummaryViewController* journalSummaryViewController() const { return m_journalSummary; }
    QMXMultipleEntryViewController* multipleEntryViewController() const { return m_multipleEntries; }
    QMXDayViewController* dayViewController() const { return m_day; }
    QMXOnThisDayViewController* onThisDayViewController() const { return m_onThisDay; }
    const std::shared_ptr<QMFilteredEntriesSelection>& selectionManager() const { return m_selectionManager; }

    QMXDetailAreaDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(QMXDetailAreaDisplayMode mode);
    void updateDisplayModeBasedOnCurrentlySelected();
    void handleConcealContentEvent();

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    platform::ViewController* childForMode(QMXDetailAreaDisplayMode mode) const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::shared_ptr<QMFilteredEntriesSelection> m_selectionManager;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    QMXEntryDisplayViewController* m_entryDisplay = nullptr;
    QMXJournalSummaryViewController* m_journalSummary = nullptr;
    QMXMultipleEntryViewController* m_multipleEntries = nullptr;
    QMXDayViewController* m_day = nullptr;
    QMXOnThisDayViewController* m_onThisDay = nullptr;
    NoKeyboardTabView* m_tabView = nullptr;
    QMXDetailAreaDisplayMode m_displayMode = QMXDetailAreaEntry;
    platform::ObserverToken m_concealObserver;
};
