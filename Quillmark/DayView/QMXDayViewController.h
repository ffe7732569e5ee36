#pragma once
// The day view: a header with the day's date, its relative description
// ("Today", "Yesterday", "3 days ago") and previous and next buttons, above
// the individual-day page. It never changes its own day: previous and next
// write the neighbouring day, and dismiss writes no day, into the window
// selection's day-view date; the detail area then sets the view's date
// again or leaves the view. Escape dismisses as the close button does.
//
// Main thread only.

#include "core/services/Import/QMLocalizedDateFormatter.h"

#include "platform/ui/ViewController.h"

#include <QDateTime>

#include <memory>
#include <optional>

class PlainColorView;
class QLabel;
class QMJournal;
class QMFilteredEntriesResultsController;
class QMXIndividualDayViewController;
class QMXFlatButton;
class QToolButton;

class QMXDayViewController : public platform::ViewController {
    Q_OBJECT
public:
    // A day view for `date` and `journal`; the date is not shown until it
    // is written again through setCurrentDate (the detail area does that
    // once the view is loaded).
    static QMXDayViewController* controllerFor(
        const std::optional<QDateTime>& date, QMJournal* journal, QObject* parent = nullptr);
    explicit QMXDayViewController(QObject* parent = nullptr);
    ~QMXDayViewController() override;

    const std::optional<QDateTime>& currentDate() const { return m_currentDate; }
    // Updates the header and hands the day to the page; no date changes
    // nothing.
    void setCurrentDate(const std::optional<QDateTime>& date);
    QMJournal* journal() const { return m_journal; }

    // The window's list, whose selection previous, next and dismiss write.
    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    void setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter);

    QMXIndividualDayViewController* individualDayVC() const { return m_individualDayVC; }

    void showPreviousDay() { moveDay(-1); }
    void showNextDay() { moveDay(1); }
    void dismissDay();

    // The header's date: the locale's form of "E, MMM d, yyyy".
    const QMLocalizedDateFormatter& titleDateFormatter() const { return m_titleDateFormatter; }
    QLabel* headerDateLabel() const { return m_headerDateLabel; }
    QLabel* headerRelativeDateLabel() const { return m_headerRelativeDateLabel; }
    QToolButton* previousButton() const { return m_previousButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    QToolButton* dismissButton() const { return m_dismissButton; }
    PlainColorView* dismissHeaderView() const { return m_dismissHeaderView; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void updateHeader();
    void moveDay(int days);

    std::optional<QDateTime> m_currentDate;
    QMJournal* m_journal = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    QMXIndividualDayViewController* m_individualDayVC = nullptr;
    PlainColorView* m_dismissHeaderView = nullptr;
    PlainColorView* m_prevNextHeaderView = nullptr;
    QLabel* m_headerDateLabel = nullptr;
    QLabel* m_headerRelativeDateLabel = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QToolButton* m_dismissButton = nullptr;
    QMLocalizedDateFormatter m_titleDateFormatter;
};
